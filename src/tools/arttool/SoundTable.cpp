/*
 * Turns clip names into synthesised sounds. Small factory functions each return a Recipe, a
 * closure that lays tones, noise and notes onto a Track with times in seconds, so nothing is
 * synthesised while the table is built. SoundTable() pairs names with recipes, FindClip() scans
 * that table and falls back to a chime, and Render() creates the track, runs the recipe on it and
 * then sets the final level. The factories' arguments are copied into the closures, so a recipe
 * stays valid after the factory has returned.
 */
#include "tools/arttool/SoundTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ArtTool {
namespace {

// ---------------------------------------------------------------------------------------------
// Sound effects. Every recipe fits itself to the length it is given.

Recipe Pop(double f) {
    return [f](Track& t, double L) {
        // A quick upward chirp with a fast decay is what a bubble bursting sounds like.
        t.Tone(0, std::min(L, 0.09), f, f * 1.9, Voice::Sine, 1.0, {0.002, 0.035, 0.02});
        // Runs above the main chirp, starting 4 ms later: for f = 520 the main tone rises from 520
        // to 988 Hz while this one rises from 1040 to 1664 Hz.
        t.Tone(0.004, std::min(L, 0.07), f * 2, f * 3.2, Voice::Sine, 0.25, {0.002, 0.02, 0.02});
        t.Noise(0, 0.012, 0.35, 6000, 3000, {0.0005, 0.004, 0.004}, true);
        // The ringing tail holds the pitch the chirp ended on and stops exactly at L, so a pop
        // needs a clip longer than 0.02 s.
        t.Tone(0.02, L - 0.02, f * 1.9, f * 1.9, Voice::Bell, 0.12, {0.005, L * 0.25, 0.05});
    };
}

Recipe Bounce() {
    return [](Track& t, double L) {
        t.Tone(0, L, 420, 210, Voice::Soft, 0.8, {0.003, L * 0.4, 0.03}, 0.6);
        t.Noise(0, 0.01, 0.2, 3000, 2000, {0.0005, 0.004, 0.004});
    };
}

Recipe Shoot() {
    return [](Track& t, double L) {
        t.Noise(0, L, 0.9, 600, 5000, {0.01, L * 0.35, 0.05});
        t.Tone(0, std::min(L, 0.1), 240, 120, Voice::Sine, 0.6, {0.002, 0.04, 0.03});
    };
}

Recipe Switch() {
    return [](Track& t, double L) {
        t.Tone(0, L * 0.5, 700, 760, Voice::Marimba, 0.7, {0.002, 0.04, 0.02});
        // Starts at 0.45 L while the first knock lasts until 0.5 L, so the two overlap slightly,
        // and 0.45 + 0.55 ends the second one exactly at L.
        t.Tone(L * 0.45, L * 0.55, 1040, 1100, Voice::Marimba, 0.7, {0.002, 0.04, 0.02});
    };
}

Recipe Join() {
    return [](Track& t, double L) {
        t.Tone(0, L, 330, 180, Voice::Soft, 0.8, {0.002, 0.05, 0.03});
        t.Noise(0, 0.015, 0.3, 4000, 2000, {0.0005, 0.005, 0.005});
    };
}

Recipe Fall() {
    return [](Track& t, double L) { t.Tone(0, L, 1100, 260, Voice::Soft, 0.6, {0.01, L * 0.7, 0.1}, 0.35); };
}

Recipe Ice() {
    return [](Track& t, double L) {
        const double partials[] = {2093, 2794, 3520, 4186, 5274};
        // Each partial enters 10 ms after the one below it, is shortened by the same amount so
        // that all end at L, and is quieter: 0.35, 0.27, 0.22, 0.18, 0.16.
        for (size_t i = 0; i < std::size(partials); ++i)
            t.Tone(0.01 * i, L - 0.01 * i, partials[i], partials[i], Voice::Sine, 0.35 / (1 + 0.3 * i),
                   {0.002, L * 0.3, 0.05});
        for (int k = 0; k < 5; ++k) t.Noise(0.02 * k, 0.012, 0.5, 8000, 5000, {0.0005, 0.004, 0.004}, true, 10 + k);
    };
}

// The weight scales the low thump alone: 0.8 gives it a level of 0.72 and 1.0 gives 0.9, while
// both noise layers stay the same.
Recipe Fire(double weight) {
    return [weight](Track& t, double L) {
        t.Tone(0, L * 0.6, 120, 45, Voice::Sine, 0.9 * weight, {0.003, 0.12, 0.05});
        t.Noise(0, L, 1.0, 1800, 300, {0.005, L * 0.3, 0.1}, false, 3);
        t.Noise(0.05, L * 0.8, 0.25, 5000, 2500, {0.02, L * 0.2, 0.1}, true, 4);
    };
}

Recipe Firecracker() {
    return [](Track& t, double L) {
        for (int k = 0; k < 7; ++k) {
            // The bangs advance by a tenth of L, and the k % 3 term breaks the even rhythm. For L
            // = 1 they fall at 0.02, 0.135, 0.25, 0.32, 0.435, 0.55 and 0.62 s.
            const double at = 0.02 + k * (L * 0.7 / 7) + (k % 3) * 0.015;
            t.Noise(at, 0.08, 0.9, 4000, 800, {0.0005, 0.02, 0.02}, false, 20 + k);
            t.Tone(at, 0.06, 300 + 60 * k, 150, Voice::Sine, 0.3, {0.001, 0.02, 0.02});
        }
        t.Tone(0, L, 900, 2400, Voice::Sine, 0.12, {0.05, 0, 0.1});
    };
}

Recipe Lightning(double weight) {
    return [weight](Track& t, double L) {
        t.Tone(0, L * 0.5, 1600, 90, Voice::Square, 0.35 * weight, {0.001, 0.12, 0.05});
        // Twelve crackles a sixteenth of L apart, so the last begins at 11/16 of the clip and the
        // low rumble is left to finish alone.
        for (int k = 0; k < 12; ++k)
            t.Noise(k * L / 16, 0.03, 0.6, 9000, 4000, {0.0005, 0.01, 0.01}, true, 40 + k);
        t.Noise(0, L, 0.6, 700, 120, {0.01, L * 0.35, 0.1}, false, 60);
    };
}

Recipe Magic() {
    return [](Track& t, double L) {
        const int notes[] = {84, 88, 91, 96, 100};
        // The notes climb 60 ms apart and all ring until L. The fifth starts at 0.24 s, so the
        // clip has to be longer than that.
        for (int i = 0; i < 5; ++i) t.Note(i * 0.06, L - i * 0.06, notes[i], Voice::Bell, 0.35, {0.003, 0.18, 0.08});
        t.Noise(0, L, 0.08, 9000, 9000, {0.05, L * 0.4, 0.1}, true, 7);
    };
}

Recipe Beam() {
    return [](Track& t, double L) {
        t.Tone(0, L, 280, 2200, Voice::Square, 0.35, {0.02, L * 0.6, 0.1}, 0.25);
        t.Tone(0, L, 560, 4400, Voice::Sine, 0.15, {0.02, L * 0.5, 0.1});
        t.Noise(0, L, 0.3, 1500, 7000, {0.05, L * 0.4, 0.1}, true, 9);
    };
}

Recipe Coin() {
    return [](Track& t, double L) {
        t.Note(0, 0.08, 83, Voice::Square, 0.4, {0.002, 0, 0.01});
        // Begins 10 ms before the first note ends, which leaves no gap in the two-note jump from
        // 83 to 88. The bell on the next line doubles the second note an octave up.
        t.Note(0.07, L - 0.07, 88, Voice::Square, 0.45, {0.002, 0.09, 0.05});
        t.Note(0.07, L - 0.07, 100, Voice::Bell, 0.1, {0.002, 0.06, 0.05});
    };
}

Recipe Button() {
    return [](Track& t, double L) {
        t.Note(0, L, 81, Voice::Marimba, 0.8, {0.001, 0.035, 0.02});
        t.Noise(0, 0.006, 0.3, 7000, 5000, {0.0005, 0.002, 0.002}, true);
    };
}

// One recipe for both directions: up sweeps the noise from 500 to 5000 with a knock in the last 45
// percent of the clip, down mirrors the sweep and knocks at the start.
Recipe Swoosh(bool up) {
    return [up](Track& t, double L) {
        t.Noise(0, L, 0.8, up ? 500 : 5000, up ? 5000 : 500, {L * 0.3, 0, L * 0.5}, false, up ? 2 : 5);
        t.Note(up ? L * 0.55 : 0, L * 0.45, up ? 79 : 72, Voice::Marimba, 0.35, {0.002, 0.06, 0.03});
    };
}

// A run of notes on one voice: (start beat, length in beats, midi).
struct N {
    double beat, len;
    int midi;
};
// `beat` is the length of a beat in seconds. Each note is held for half the decay beyond its
// written length, so neighbouring notes overlap instead of stopping dead.
void Play(Track& t, const std::vector<N>& notes, double beat, Voice v, double amp, double decay) {
    for (const N& n : notes) t.Note(n.beat * beat, n.len * beat + decay * 0.5, n.midi, v, amp, {0.005, decay, 0.05});
}

Recipe Jingle(std::vector<N> melody, Voice v, double bpm, bool echo = true) {
    return [melody, v, bpm, echo](Track& t, double) {
        Play(t, melody, 60.0 / bpm, v, 0.4, 0.35);
        if (echo) t.Echo(0.16, 0.25, 0.3);
    };
}

Recipe Fanfare(int root, bool big) {
    return [root, big](Track& t, double L) {
        const double b = big ? 0.14 : 0.12;
        const std::vector<N> lead = {{0, 1, root}, {1, 1, root + 4}, {2, 1, root + 7}, {3, 4, root + 12}};
        Play(t, lead, b, Voice::Brass, 0.35, 0.5);
        // The moment the lead reaches its top note: 0.42 s when big, 0.36 s otherwise. The held
        // chord, the bass an octave below the root and the bell sparkles all start here, so L must
        // be larger.
        const double end = 3 * b;
        for (int n : {root, root + 4, root + 7, root + 12})
            t.Note(end, L - end, n, Voice::Brass, 0.18, {0.02, L * 0.5, 0.3});
        t.Note(end, L - end, root - 12, Voice::Soft, 0.3, {0.01, L * 0.5, 0.3});
        for (int k = 0; k < (big ? 8 : 5); ++k)
            t.Note(end + 0.08 * k, 0.4, root + 24 + (k % 3) * 4, Voice::Bell, 0.12, {0.002, 0.12, 0.05});
        t.Echo(0.18, 0.25, 0.25);
    };
}

Recipe Sad() {
    return [](Track& t, double L) {
        const double b = L / 5;
        const int notes[] = {67, 66, 65, 64};
        // Three steps of L / 5 go down by semitones, each 5 percent too long so they join up. The
        // fourth takes the remaining two fifths and sags by 0.6 of a semitone, from 64 to 63.4.
        for (int i = 0; i < 4; ++i)
            t.Tone(i * b, i == 3 ? L - 3 * b : b * 1.05, Track::Midi(notes[i]), Track::Midi(notes[i] - (i == 3 ? 0.6 : 0)),
                   Voice::Brass, 0.4, {0.02, i == 3 ? L * 0.4 : 0, 0.08}, i == 3 ? 0.25 : 0);
        t.Note(3 * b, L - 3 * b, 52, Voice::Soft, 0.25, {0.05, L * 0.4, 0.2});
    };
}

Recipe Star(int note) {
    return [note](Track& t, double L) {
        t.Note(0, L, note, Voice::Bell, 0.45, {0.002, 0.2, 0.08});
        t.Note(0.05, L - 0.05, note + 7, Voice::Bell, 0.25, {0.002, 0.15, 0.08});
        t.Noise(0, L, 0.05, 9000, 9000, {0.02, 0.1, 0.05}, true, note);
    };
}

Recipe Spin() {
    return [](Track& t, double L) {
        // Ticks of a wheel that slows down.
        double at = 0, gap = 0.045;
        int k = 0;
        // The gap grows by 9 percent per tick. Stopping 0.05 s before the end leaves room for the
        // 0.04 s tick; for L = 1 this gives 13 ticks, the last near 0.91 s. A clip of 0.05 s or
        // less gets none.
        while (at < L - 0.05) {
            t.Note(at, 0.04, 93, Voice::Marimba, 0.5, {0.001, 0.012, 0.01});
            t.Noise(at, 0.008, 0.25, 6000, 4000, {0.0005, 0.003, 0.003}, true, 70 + k++);
            at += gap;
            gap *= 1.09;
        }
    };
}

Recipe Ready() {
    return [](Track& t, double L) {
        t.Note(0, 0.3, 72, Voice::Marimba, 0.6, {0.002, 0.1, 0.05});
        t.Note(0.35, 0.3, 72, Voice::Marimba, 0.6, {0.002, 0.1, 0.05});
        for (int n : {79, 83, 86}) t.Note(0.7, L - 0.7, n, Voice::Brass, 0.25, {0.01, 0.35, 0.2});
        t.Echo(0.15, 0.2, 0.25);
    };
}

Recipe Warning() {
    return [](Track& t, double L) {
        for (int k = 0; k < 2; ++k) t.Note(k * 0.22, 0.18, 81, Voice::Square, 0.4, {0.003, 0.08, 0.03});
        t.Note(0.5, L - 0.5, 76, Voice::Square, 0.3, {0.003, 0.12, 0.08});
    };
}

Recipe Sweep(double f0, double f1, bool ding) {
    return [f0, f1, ding](Track& t, double L) {
        const double tail = ding ? 0.35 : 0;
        // With a ding, the sweep stops 0.175 s before the end while the ding starts 0.35 s before
        // it, so they overlap by half the tail. Without one, the sweep fills the clip.
        t.Tone(0, L - tail * 0.5, f0, f1, Voice::Soft, 0.45, {0.02, 0, 0.05}, 0.2);
        t.Noise(0, L - tail * 0.5, 0.1, f0 * 2, f1 * 2, {0.05, 0, 0.05}, true, 11);
        if (ding) t.Tone(L - tail, tail, f1 * 1.5, f1 * 1.5, Voice::Bell, 0.4, {0.002, 0.15, 0.05});
    };
}

Recipe Glissando(int from, int steps) {
    return [from, steps](Track& t, double L) {
        const int scale[] = {0, 2, 4, 7, 9};
        const double gap = (L * 0.6) / steps;
        for (int i = 0; i < steps; ++i) {
            // Walks a five-note scale and goes up an octave after every fifth step: from 72, eight
            // steps give 72, 74, 76, 79, 81, 84, 86, 88. `steps` also divides the gap above, so it
            // must not be zero.
            const int n = from + 12 * (i / 5) + scale[i % 5];
            t.Note(i * gap, L - i * gap, n, Voice::Bell, 0.25, {0.002, 0.15, 0.05});
        }
        t.Echo(0.12, 0.2, 0.2);
    };
}

Recipe Chime() {
    return [](Track& t, double L) {
        // The decays shrink with short clips: L = 0.5 gives 0.2 here and 0.15 for the second note,
        // while a long clip is held to 0.3 and 0.2.
        t.Note(0, L, 84, Voice::Bell, 0.4, {0.003, std::min(0.3, L * 0.4), 0.05});
        t.Note(0.04, L - 0.04, 91, Voice::Bell, 0.2, {0.003, std::min(0.2, L * 0.3), 0.05});
    };
}

// ---------------------------------------------------------------------------------------------
// The background tune: 32 bars at 120 beats a minute (64 s), intro, A, B, A, outro; the outro
// leads back into the intro, and the track wraps so nothing is cut at the seam.

Recipe Music() {
    return [](Track& t, double L) {
        // All times below derive from this, so the tune stretches with the clip: 64 s gives a beat
        // of 0.5 s and a bar of 2 s.
        const double beat = L / 128.0;  // 4 beats a bar, 32 bars
        const double bar = beat * 4;
        struct Chord {
            int root;
            int tones[3];
        };
        const Chord C{36, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {57, 60, 64}}, F{41, {57, 60, 65}},
            Em{40, {55, 59, 64}};
        // One chord per bar. Bars 4 to 11, 12 to 19 and 20 to 27 carry the melody parts placed
        // below, so a change to a chord there must still fit the melody of the same bar.
        const Chord song[32] = {C, G, Am, F,  C, G, Am, F, C, G, Am, F, F, G, Em, Am,
                                F, G, C,  C,  C, G, Am, F, C, G, Am, F, C, G, Am, F};
        // Pad and bass in every bar; the arpeggio from bar 0; drums from bar 4 to 27.
        for (int b = 0; b < 32; ++b) {
            const double t0 = b * bar;
            const Chord& c = song[b];
            // Each pad chord lasts one beat longer than its bar and so blends into the next. The
            // one in bar 31 runs past the end of the loop by that beat.
            for (int n : c.tones) t.Note(t0, bar + beat, n, Voice::Soft, 0.08, {0.35, 0, 0.5});
            // The bass joins in the third bar. Its second note of the bar is the octave in even
            // bars and the fifth in odd ones.
            if (b >= 2) {
                t.Note(t0, beat * 1.6, c.root, Voice::Pluck, 0.32, {0.005, 0.5, 0.1});
                t.Note(t0 + beat * 2, beat * 1.6, c.root + (b % 2 ? 7 : 12), Voice::Pluck, 0.26, {0.005, 0.5, 0.1});
            }
            const int pattern[8] = {0, 1, 2, 1, 3, 2, 1, 2};
            for (int k = 0; k < 8; ++k) {
                const int n = pattern[k] == 3 ? c.tones[0] + 12 : c.tones[pattern[k]] + 12;
                t.Note(t0 + k * beat / 2, beat * 0.9, n, Voice::Marimba, 0.13, {0.002, 0.18, 0.08});
            }
            if (b >= 4 && b < 28) {
                for (int k = 0; k < 4; ++k) {
                    // Beats 0 and 2 get a falling thump, beats 1 and 3 a noise hit, and the half
                    // beat after each one a short high tick.
                    if (k % 2 == 0) t.Tone(t0 + k * beat, 0.16, 130, 48, Voice::Sine, 0.2, {0.002, 0.06, 0.04});
                    else t.Noise(t0 + k * beat, 0.09, 0.1, 2500, 1500, {0.002, 0.03, 0.03}, false, 100 + b * 4 + k);
                    t.Noise(t0 + k * beat + beat / 2, 0.04, 0.07, 7000, 7000, {0.001, 0.012, 0.01}, true, 200 + b * 4 + k);
                }
            }
        }
        const std::vector<std::vector<N>> a = {
            {{0, 1, 76}, {1, 1, 79}, {2, 1.5, 84}, {3.5, 0.5, 83}},
            {{0, 1, 81}, {1, 1, 79}, {2, 2, 74}},
            {{0, 1, 72}, {1, 1, 76}, {2, 1, 81}, {3, 1, 79}},
            {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 2, 72}},
            {{0, 1, 76}, {1, 1, 79}, {2, 1, 84}, {3, 1, 86}},
            {{0, 1, 83}, {1, 1, 81}, {2, 2, 79}},
            {{0, 1, 81}, {1, 0.5, 79}, {1.5, 0.5, 77}, {2, 2, 76}},
            {{0, 1, 74}, {1, 1, 72}, {2, 2, 72}},
        };
        const std::vector<std::vector<N>> bsec = {
            {{0, 2, 81}, {2, 1, 79}, {3, 1, 77}},
            {{0, 2, 79}, {2, 1, 77}, {3, 1, 74}},
            {{0, 1, 76}, {1, 1, 79}, {2, 2, 83}},
            {{0, 3, 81}, {3, 1, 79}},
            {{0, 1, 77}, {1, 1, 81}, {2, 1, 84}, {3, 1, 81}},
            {{0, 1, 79}, {1, 1, 83}, {2, 2, 86}},
            {{0, 4, 84}},
            {{0, 2, 79}, {2, 2, 76}},
        };
        // Lays one part over the song, one inner list per bar. The third bar of a part placed at
        // bar 12 starts at bar 14, and a note at beat 1.5 in it starts 1.5 beats later.
        auto melody = [&](const std::vector<std::vector<N>>& part, int firstBar, double amp, int shift) {
            for (size_t i = 0; i < part.size(); ++i)
                for (const N& n : part[i])
                    t.Note((firstBar + int(i)) * bar + n.beat * beat, n.len * beat + 0.2, n.midi + shift, Voice::Bell, amp,
                           {0.005, 0.45, 0.12});
        };
        melody(a, 4, 0.2, 0);
        melody(bsec, 12, 0.2, 0);
        melody(a, 20, 0.2, 0);
        melody(a, 20, 0.08, -12);  // the return of A, doubled an octave below
        t.Echo(beat * 0.75, 0.3, 0.22);
        t.SoftLimit(2.0);  // tames the drum peaks so the tune is not quiet beside them
    };
}

}  // namespace

// Built once, on the first call, and then shared, so references into it stay valid. Only the music
// sets the loop flag. Order matters only if a name were listed twice, since the lookup takes the
// first match.
const std::vector<ClipSpec>& SoundTable() {
    static const std::vector<ClipSpec> table = {
        {"common_button", Button()},
        {"popup_in", Swoosh(true)},
        {"popup_out", Swoosh(false)},
        {"popup_outofmoves", Jingle({{0, 1, 67}, {1, 1, 64}, {2, 2.5, 60}}, Voice::Square, 200)},
        {"ui_popup_win", Fanfare(72, false)},
        {"common_getcoin", Coin()},
        {"reward_get", Glissando(72, 8)},
        {"reward_spin", Spin()},
        {"bubble_pop1", Pop(520)},
        {"bubble_fall", Fall()},
        {"bubble_bounce", Bounce()},
        {"bubble_shoot", Shoot()},
        {"bubble_switch", Switch()},
        {"bubble_join", Join()},
        {"bubble_ice", Ice()},
        {"bubble_fire", Fire(0.8)},
        {"bubble_lightning", Lightning(0.8)},
        {"bubble_magic", Magic()},
        {"bubble_beam", Beam()},
        {"item_fire", Fire(1.0)},
        {"item_firecracker", Firecracker()},
        {"item_lightning", Lightning(1.0)},
        {"item_rainbow", Glissando(79, 10)},
        {"play_ready", Ready()},
        {"play_progress", Sweep(500, 1000, false)},
        {"play_10move", Warning()},
        {"play_clear", Fanfare(72, true)},
        {"play_fail", Sad()},
        {"play_star1", Star(84)},
        {"play_star2", Star(88)},
        {"play_star3", Star(91)},
        {"level_fail", Sad()},
        {"clear_highscore", Fanfare(77, true)},
        {"clear_gift", Glissando(84, 7)},
        {"clear_star1", Star(84)},
        {"clear_star2", Star(88)},
        {"clear_star3", Star(91)},
        {"clear_bubbles1", Pop(440)},
        {"clear_bubbles2", Pop(494)},
        {"clear_bubbles3", Pop(554)},
        {"clear_bubbles4", Pop(659)},
        {"clear_bubbles5", Pop(740)},
        {"clear_bubbles6", Pop(880)},
        {"54_common fill", Sweep(400, 1600, false)},
        {"27_item rainbow paint", Glissando(76, 9)},
        {"16_charging Booster max", Sweep(300, 1200, true)},
        {"background_sound", Music(), true},
    };
    return table;
}

// Compares names exactly, one after another. The result refers to a static object in either case,
// so callers may keep the reference.
const ClipSpec& FindClip(const std::string& name) {
    static const ClipSpec fallback{"", Chime()};
    for (const auto& c : SoundTable())
        if (c.name == name) return c;
    return fallback;
}

// The same length goes to the track and to the recipe, so both agree on where the clip ends. The
// recipe must be callable; an empty std::function would throw here.
Track Render(const ClipSpec& clip, double length) {
    Track t(length, clip.loop);
    clip.make(t, length);
    // Effects peak at -4 dBFS; the music sits lower so effects ride above it.
    t.Finish(clip.loop ? 0.5 : 0.63);
    return t;
}

}  // namespace ArtTool
