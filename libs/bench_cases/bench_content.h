#pragma once
// The frames both timing programs filter: one flat colour, a smooth picture with mild noise,
// and uniform random bytes. Deterministic, so every run times the same pixels.
#include <cstdint>
#include <vector>

namespace torvane::bench_cases {

enum class Content { Flat, MildNoise, RandomBytes };

constexpr Content kContents[] = {Content::Flat, Content::MildNoise, Content::RandomBytes};

const char *ContentName(Content content);

// width x height pixels, stride = width.
std::vector<uint32_t> MakeFrame(Content content, int32_t width, int32_t height);

} // namespace torvane::bench_cases
