#pragma once
// JPEG files made with libjpeg, for tests and benchmarks that read them.
#include <functional>
#include <utility>
#include <vector>

namespace testhost {

// A JPEG of width x height pixels of `components` (1: grey, 3: RGB) whose
// component k of pixel (x, y) is pixel(x, y, k), at libjpeg's default
// quality. Baseline; progressive with libjpeg's own scans when
// `progressive`; or, for a grey file, the scans of `bands` ([first, last]
// coefficient of each, in order).
std::vector<unsigned char> encodeJpeg(int width, int height, int components, bool progressive,
                                      const std::function<unsigned char(int x, int y, int k)>& pixel,
                                      const std::vector<std::pair<int, int>>& bands = {});

}  // namespace testhost
