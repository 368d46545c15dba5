#include "tools/arttool/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace ArtTool {
namespace {
constexpr double kTau = 6.283185307179586;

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

void PutLe(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

Track::Track(double seconds, bool loop)
    : s_(static_cast<size_t>(std::llround(std::max(0.0, seconds) * kSampleRate)), 0.0f), loop_(loop) {}

double Track::Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void Track::Add(long long i, double v) {
    const long long n = static_cast<long long>(s_.size());
    if (n == 0) return;
    if (loop_) i = ((i % n) + n) % n;
    else if (i < 0 || i >= n) return;
    s_[static_cast<size_t>(i)] += static_cast<float>(v);
}

void Track::Tone(double t0, double dur, double f0, double f1, Voice v, double amp, Env env, double vibrato) {
    const long long start = std::llround(t0 * kSampleRate);
    const long long count = std::llround(dur * kSampleRate);
    double phase = 0, modPhase = 0;
    for (long long k = 0; k < count; ++k) {
        const double t = double(k) / kSampleRate;
        const double x = dur > 0 ? t / dur : 0;
        double f = f0 * std::pow(f1 / f0, x);
        if (vibrato != 0) f *= std::pow(2.0, vibrato * std::sin(kTau * 5.5 * t) / 12);
        // Harmonics above the Nyquist limit would fold back as harsh tones.
        auto h = [&](int n, double p) { return n * f < kSampleRate * 0.45 ? std::sin(n * p) : 0.0; };
        double s = 0;
        switch (v) {
            case Voice::Sine: s = std::sin(phase); break;
            case Voice::Soft: s = std::sin(phase) + 0.25 * h(2, phase) + 0.1 * h(3, phase); break;
            case Voice::Square:
                s = std::sin(phase) + h(3, phase) / 3 * 0.8 + h(5, phase) / 5 * 0.6 + h(7, phase) / 7 * 0.4;
                break;
            case Voice::Brass: {
                const double bright = 0.4 + 0.6 * std::min(1.0, t / 0.08);
                for (int n = 1; n <= 6; ++n) s += h(n, phase) / n * std::pow(bright, n - 1);
                break;
            }
            case Voice::Bell: {
                const double index = 2.2 * std::exp(-t / 0.25);
                s = std::sin(phase + index * std::sin(modPhase));
                break;
            }
            case Voice::Marimba: s = std::sin(phase) + 0.35 * h(4, phase) * std::exp(-t / 0.03); break;
            case Voice::Pluck:
                for (int n = 1; n <= 5; ++n) s += h(n, phase) / n * std::exp(-t * n * 6);
                break;
        }
        Add(start + k, s * amp * Envelope(env, t, dur));
        phase += kTau * f / kSampleRate;
        modPhase += kTau * f * 3.5 / kSampleRate;
        if (phase > kTau * 64) phase = std::fmod(phase, kTau);
        if (modPhase > kTau * 64) modPhase = std::fmod(modPhase, kTau);
    }
}

void Track::Noise(double t0, double dur, double amp, double c0, double c1, Env env, bool highpass, uint32_t seed) {
    const long long start = std::llround(t0 * kSampleRate);
    const long long count = std::llround(dur * kSampleRate);
    uint32_t state = seed * 2654435761u + 12345u;
    double low = 0;
    for (long long k = 0; k < count; ++k) {
        const double t = double(k) / kSampleRate;
        const double x = dur > 0 ? t / dur : 0;
        state = state * 1664525u + 1013904223u;
        const double white = (state >> 8) / double(1u << 23) - 1.0;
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
    std::vector<float> line(d, 0.0f);
    std::vector<float> wet(n, 0.0f);
    const int passes = loop_ ? 2 : 1;
    size_t pos = 0;
    for (int p = 0; p < passes; ++p)
        for (size_t i = 0; i < n; ++i) {
            const float delayed = line[pos];
            line[pos] = static_cast<float>(s_[i] + delayed * feedback);
            pos = (pos + 1) % d;
            if (p == passes - 1) wet[i] = delayed;
        }
    for (size_t i = 0; i < n; ++i) s_[i] += static_cast<float>(wet[i] * mix);
}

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
        PutLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767))), 2);
    }
    return static_cast<bool>(out);
}

}  // namespace ArtTool
