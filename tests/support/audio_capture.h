#pragma once
// What the test process's audio output (OpenAL Soft's wave file) holds.
namespace testaudio {
// Whether this process writes its audio to a wave file.
bool capturing();
long capturedBytes();
// Stereo frames after byte `fromByte` of the samples that are not silence.
long loudFramesAfter(long fromByte);
void waitMs(int ms);
}  // namespace testaudio
