/*
 * Builds sounds in memory as mono float samples and writes them as 16-bit WAV. Tone() and Noise()
 * compute one sample at a time and mix it into the track's buffer through Add(), which alone
 * decides whether an index wraps or is dropped. Echo(), SoftLimit() and Finish() rework the whole
 * buffer in place, so they affect only what was added before them. Finish() belongs last, because
 * echoing or limiting afterwards would change the peak and the fades it sets.
 */
#include "tools/arttool/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace ArtTool {
namespace {
constexpr double kTau = 6.283185307179586;

// Attack, decay and release multiply, so they may overlap on a short note. The decay runs from t =
// 0, through the attack as well. The release is a half cosine: 1 with a full release time left,
// 0.5 at half of it, 0 at the end.
double Envelope(const Env& e, double t, double dur) {
    double a = 1;
    if (e.attack > 0 && t < e.attack) {
        const double x = t / e.attack;
        a = x * x * (3 - 2 * x);
    }
    if (e.decay > 0) a *= std::exp(-t / e.decay);
    const double left = dur - t;
    if (e.release > 0 && left < e.release) a *= 0.5 - 0.5 * std::cos(std::max(0.0, left) / e.release * kTau / 2);
    return a;
}

// Shifts put the low byte first whatever the host's byte order.
void PutLe(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

Track::Track(double seconds, bool loop)
    : s_(static_cast<size_t>(std::llround(std::max(0.0, seconds) * kSampleRate)), 0.0f), loop_(loop) {}

// Note 69 is 440 Hz and 12 notes double it, so 57 gives 220.
double Track::Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void Track::Add(long long i, double v) {
    const long long n = static_cast<long long>(s_.size());
    if (n == 0) return;
    // % keeps the sign of i, hence the second step: with n = 10, i = -3 gives -3, then 7.
    if (loop_) i = ((i % n) + n) % n;
    else if (i < 0 || i >= n) return;
    s_[static_cast<size_t>(i)] += static_cast<float>(v);
}

void Track::Tone(double t0, double dur, double f0, double f1, Voice v, double amp, Env env, double vibrato) {
    const long long start = std::llround(t0 * kSampleRate);
    const long long count = std::llround(dur * kSampleRate);
    if (count <= 0 || f0 <= 0 || f1 <= 0) return;
    // Everything that decays or glides exponentially steps by a constant factor per sample, so
    // the hot loop has one sine and one cosine per sample; harmonics come from the recurrence
    // sin(n p) = 2 cos(p) sin((n - 1) p) - sin((n - 2) p).
    const double glide = std::pow(f1 / f0, 1.0 / double(count));
    // These three steps give time constants of 0.25 s for the bell's FM index, 0.03 s for the
    // marimba's upper partial and 1/6 s for the pluck.
    const double bellStep = std::exp(-1.0 / (0.25 * kSampleRate));
    const double marimbaStep = std::exp(-1.0 / (0.03 * kSampleRate));
    const double pluckStep = std::exp(-6.0 / kSampleRate);
    const double decayStep = env.decay > 0 ? std::exp(-1.0 / (env.decay * kSampleRate)) : 1.0;
    double base = f0, bell = 2.2, marimba = 1, pluck = 1, decay = 1;
    double phase = 0, modPhase = 0;
    const double nyquist = kSampleRate * 0.45;  // harmonics above it would fold back as harsh tones
    for (long long k = 0; k < count; ++k) {
        const double t = double(k) / kSampleRate;
        double f = base;
        if (vibrato != 0) f *= std::pow(2.0, vibrato * std::sin(kTau * 5.5 * t) / 12);
        const double s1 = std::sin(phase);
        double s = 0;
        // Calls weight(n) once per harmonic in rising order, which the Brass and Pluck weights
        // rely on because they update w at each call. A harmonic of weight 0 must still be stepped
        // through, as the next one is computed from it.
        auto harmonics = [&](int top, auto weight) {
            const double c2 = 2 * std::cos(phase);
            double prev = 0, cur = s1;
            for (int n = 1; n <= top && n * f < nyquist; ++n) {
                s += cur * weight(n);
                const double next = c2 * cur - prev;
                prev = cur;
                cur = next;
            }
        };
        switch (v) {
            case Voice::Sine: s = s1; break;
            case Voice::Soft: harmonics(3, [](int n) { return n == 1 ? 1.0 : n == 2 ? 0.25 : 0.1; }); break;
            case Voice::Square:
                harmonics(7, [](int n) { return n % 2 == 0 ? 0.0 : n == 1 ? 1.0 : (1.0 - 0.1 * n) / n; });
                break;
            case Voice::Brass: {
                // Harmonic n gets bright^(n-1) / n: the third starts at 0.16 / 3 and reaches 1 / 3
                // after 0.08 s.
                const double bright = 0.4 + 0.6 * std::min(1.0, t / 0.08);
                double w = 1;
                harmonics(6, [&](int n) {
                    const double out = w / n;
                    w *= bright;
                    return out;
                });
                break;
            }
            case Voice::Bell: s = std::sin(phase + bell * std::sin(modPhase)); break;
            case Voice::Marimba: harmonics(4, [&](int n) { return n == 1 ? 1.0 : n == 4 ? 0.35 * marimba : 0.0; }); break;
            case Voice::Pluck: {
                double w = 1;
                harmonics(5, [&](int n) {
                    // Harmonic n is scaled by pluck^n, so it dies n times as fast as the
                    // fundamental.
                    w *= pluck;
                    return w / n;
                });
                break;
            }
        }
        // The same shape as Envelope(), with the exponential stepped per sample; keep the two in
        // agreement.
        double e = decay;
        if (env.attack > 0 && t < env.attack) {
            const double x = t / env.attack;
            e *= x * x * (3 - 2 * x);
        }
        const double left = dur - t;
        if (env.release > 0 && left < env.release) e *= 0.5 - 0.5 * std::cos(std::max(0.0, left) / env.release * kTau / 2);
        Add(start + k, s * amp * e);
        phase += kTau * f / kSampleRate;
        modPhase += kTau * f * 3.5 / kSampleRate;
        // Dropping whole turns leaves the sine unchanged and keeps the phase small enough to stay
        // precise. The modulator needs its own phase: at a ratio of 3.5, one turn dropped here
        // would shift it by half a turn.
        if (phase > kTau * 64) phase = std::fmod(phase, kTau);
        if (modPhase > kTau * 64) modPhase = std::fmod(modPhase, kTau);
        base *= glide;
        bell *= bellStep;
        marimba *= marimbaStep;
        pluck *= pluckStep;
        decay *= decayStep;
    }
}

void Track::Noise(double t0, double dur, double amp, double c0, double c1, Env env, bool highpass, uint32_t seed) {
    const long long start = std::llround(t0 * kSampleRate);
    const long long count = std::llround(dur * kSampleRate);
    // The generator depends on the seed alone, so equal arguments give the same noise on every
    // run.
    uint32_t state = seed * 2654435761u + 12345u;
    double low = 0;
    for (long long k = 0; k < count; ++k) {
        const double t = double(k) / kSampleRate;
        const double x = dur > 0 ? t / dur : 0;
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits map to -1 up to just below 1.
        const double white = (state >> 8) / double(1u << 23) - 1.0;
        // Both cutoffs must be above zero. The glide is even in pitch: 200 to 800 Hz passes 400
        // halfway.
        const double cutoff = c0 * std::pow(c1 / c0, x);
        const double a = 1 - std::exp(-kTau * cutoff / kSampleRate);
        low += a * (white - low);
        const double s = highpass ? white - low : low;
        Add(start + k, s * amp * Envelope(env, t, dur));
    }
}

void Track::Echo(double delaySeconds, double feedback, double mix) {
    const size_t d = static_cast<size_t>(std::llround(delaySeconds * kSampleRate));
    const size_t n = s_.size();
    if (d == 0 || n == 0) return;
    // A ring of d samples: each slot is read d steps after it was written, then overwritten with
    // the dry sample plus the fed-back echo.
    std::vector<float> line(d, 0.0f);
    std::vector<float> wet(n, 0.0f);
    const int passes = loop_ ? 2 : 1;
    size_t pos = 0;
    for (int p = 0; p < passes; ++p)
        for (size_t i = 0; i < n; ++i) {
            const float delayed = line[pos];
            line[pos] = static_cast<float>(s_[i] + delayed * feedback);
            pos = (pos + 1) % d;
            // On a loop the first pass only fills the ring, so the second starts with the echoes
            // of the loop's end. The wet signal stays apart until the end so that both passes read
            // the dry track.
            if (p == passes - 1) wet[i] = delayed;
        }
    for (size_t i = 0; i < n; ++i) s_[i] += static_cast<float>(wet[i] * mix);
}

// Dividing by tanh(drive) keeps the loudest sample at 1, so drive must not be 0. Quieter samples
// are lifted: at drive 2, one at half the peak becomes about 0.79.
void Track::SoftLimit(double drive) {
    float top = 0;
    for (float v : s_) top = std::max(top, std::fabs(v));
    if (top <= 0) return;
    const double norm = std::tanh(drive);
    for (float& v : s_) v = static_cast<float>(std::tanh(drive * v / top) / norm);
}

void Track::Finish(double peak) {
    float top = 0;
    for (float v : s_) top = std::max(top, std::fabs(v));
    if (top > 0) {
        const float k = static_cast<float>(peak / top);
        for (float& v : s_) v *= k;
    }
    if (loop_) return;
    // Limiting each fade to a quarter of the track keeps the two from meeting in a very short
    // sound. The first and last samples become 0.
    const size_t in = std::min<size_t>(s_.size() / 4, kSampleRate / 500);  // 2 ms
    const size_t out = std::min<size_t>(s_.size() / 4, kSampleRate / 100);  // 10 ms
    for (size_t i = 0; i < in; ++i) s_[i] *= float(i) / in;
    for (size_t i = 0; i < out; ++i) s_[s_.size() - 1 - i] *= float(i) / out;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, static_cast<uint32_t>(rate), 4);
    PutLe(out, static_cast<uint32_t>(rate * 2), 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (float v : samples) {
        const double c = std::clamp(double(v), -1.0, 1.0);
        // Scaling by 32767 keeps both signs symmetric: -1.0 becomes -32767, stored as the bytes 01
        // 80.
        PutLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767))), 2);
    }
    return static_cast<bool>(out);
}

}  // namespace ArtTool
