#pragma once
// A small additive synthesiser for the placeholder sounds: tones with pitch glides and soft
// envelopes, filtered noise, an echo, and a 16-bit mono WAV writer.
// A looping track adds every sample at its index modulo the length, so tails that ring past the
// end sound at the start and the loop has no seam.
#include <cstdint>
#include <string>
#include <vector>

namespace ArtTool {

constexpr int kSampleRate = 44100;

enum class Voice {
    Sine,     // pure
    Soft,     // sine with a little second and third harmonic (warm)
    Square,   // odd harmonics 1, 3, 5, 7 falling off (retro, but round)
    Brass,    // harmonics 1..6, brighter with the envelope
    Bell,     // two-operator FM with a decaying index
    Marimba,  // fundamental and a fast-dying fourth partial
    Pluck,    // harmonics that die faster the higher they are
};

struct Env {
    double attack = 0.005;  // seconds of rise
    double decay = 0;       // exponential decay time constant in seconds; 0 holds
    double release = 0.03;  // seconds of fade at the end of the note
};

class Track {
public:
    Track(double seconds, bool loop = false);

    // A tone from t0 lasting dur: frequency glides exponentially from f0 to f1. vibrato in
    // semitones at 5.5 Hz.
    void Tone(double t0, double dur, double f0, double f1, Voice v, double amp, Env env = {}, double vibrato = 0);
    void Note(double t0, double dur, int midi, Voice v, double amp, Env env = {}) {
        Tone(t0, dur, Midi(midi), Midi(midi), v, amp, env);
    }
    // Noise through a one-pole low-pass whose cutoff glides from c0 to c1 Hz; highpass keeps
    // what the low-pass takes away instead.
    void Noise(double t0, double dur, double amp, double c0, double c1, Env env = {}, bool highpass = false,
               uint32_t seed = 1);
    // Feedback echo over the whole track (a loop is run twice so the echo wraps).
    void Echo(double delaySeconds, double feedback, double mix);
    // Scales to a peak of 1 and bends the loudest parts down smoothly (tanh with that drive).
    void SoftLimit(double drive);
    // Scales to the peak, then fades the ends of a one-shot so it never clicks.
    void Finish(double peak);

    static double Midi(double note);
    size_t size() const { return s_.size(); }
    const std::vector<float>& samples() const { return s_; }

private:
    void Add(long long i, double v);
    std::vector<float> s_;
    bool loop_;
};

// 16-bit mono PCM; false when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate = kSampleRate);

}  // namespace ArtTool
