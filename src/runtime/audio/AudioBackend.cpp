/*
 * Owns the one current backend, created silent on first use. Set destroys the previous one, so a
 * reference from Current must not be kept across it.
 */
#include "runtime/audio/AudioBackend.h"

namespace rt {
namespace {
std::unique_ptr<AudioBackend>& Slot() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    return backend;
}
}  // namespace

AudioBackend& AudioBackend::Current() { return *Slot(); }

void AudioBackend::Set(std::unique_ptr<AudioBackend> backend) {
    Slot() = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

}  // namespace rt
