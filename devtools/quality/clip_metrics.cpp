#include "clip_metrics.h"

#include <cmath>
#include <cstdlib>

namespace torvane::quality {

namespace {

int StrengthBand(int difference) {
    return difference < 8 ? 0 : difference < 16 ? 1 : difference < 32 ? 2 : difference < 64 ? 3 : 4;
}

// Mean SSIM of one plane over 8x8 windows every 4 samples.
double PlaneSsim(const uint8_t *a, const uint8_t *b, int width, int height) {
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    constexpr double c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0.0;
    int windows = 0;
    for (int y = 0; y + 8 <= height; y += 4) {
        for (int x = 0; x + 8 <= width; x += 4) {
            int64_t sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int dy = 0; dy < 8; ++dy) {
                const size_t row = size_t(y + dy) * size_t(width) + size_t(x);
                for (int dx = 0; dx < 8; ++dx) {
                    const int va = a[row + size_t(dx)], vb = b[row + size_t(dx)];
                    sa += va;
                    sb += vb;
                    saa += va * va;
                    sbb += vb * vb;
                    sab += va * vb;
                }
            }
            const double n = 64.0;
            const double ma = sa / n, mb = sb / n;
            const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
            total +=
                ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    }
    return windows == 0 ? 1.0 : total / windows;
}

} // namespace

ClipMeasures MeasureClip(const PlanarClip &reference, const PlanarClip &input,
                         const PlanarClip &output) {
    ClipMeasures m;
    m.samples = reference.samples.size();
    double squared = 0.0;
    for (size_t i = 0; i < m.samples; ++i) {
        const int r = reference.samples[i], in = input.samples[i], out = output.samples[i];
        squared += double(out - r) * double(out - r);
        if (std::abs(out - in) >= 8) {
            ++m.moved8;
            m.undamagedMoved8 += in == r ? 1 : 0;
        }
        m.undamaged += in == r ? 1 : 0;
        if (in != r) {
            const int band = StrengthBand(std::abs(in - r));
            const bool repaired = std::abs(out - r) <= 2;
            ++m.damaged;
            ++m.damagedBy[band];
            m.repaired += repaired ? 1 : 0;
            m.repairedBy[band] += repaired ? 1 : 0;
        }
    }
    for (int f = 0; f < reference.frames; ++f) {
        const uint8_t *in[kPlanesPerFrame], *out[kPlanesPerFrame];
        for (int p = 0; p < kPlanesPerFrame; ++p) {
            in[p] = input.Plane(f, p);
            out[p] = output.Plane(f, p);
        }
        for (size_t i = 0; i < reference.PlaneSamples(); ++i) {
            int changed = 0;
            bool moved8 = false;
            for (int p = 0; p < kPlanesPerFrame; ++p) {
                changed += in[p][i] != out[p][i] ? 1 : 0;
                moved8 = moved8 || std::abs(int(out[p][i]) - int(in[p][i])) >= 8;
            }
            m.movedPixels8 += moved8 ? 1 : 0;
            m.partlyChanged += changed == 1 || changed == 2 ? 1 : 0;
            m.changed += changed > 0 ? 1 : 0;
        }
        m.pixels += reference.PlaneSamples();
    }
    m.psnr = squared == 0.0 || m.samples == 0
                 ? 99.0
                 : 10.0 * std::log10(255.0 * 255.0 * double(m.samples) / squared);
    double ssim = 0.0;
    int planes = 0;
    for (int f = 0; f < reference.frames; ++f) {
        for (int p = 0; p < kPlanesPerFrame; ++p, ++planes) {
            ssim += PlaneSsim(reference.Plane(f, p), output.Plane(f, p), reference.width,
                              reference.height);
        }
    }
    m.ssim = planes == 0 ? 1.0 : ssim / planes;
    return m;
}

} // namespace torvane::quality
