/*
 * Holds the seven weighting curves the resampler may use, with a table that pairs each name,
 * function and support radius. Every curve is zero beyond the radius listed beside it.
 */
#include "album/render/resamplefilters.h"

#include <cmath>
#include <numbers>

namespace render {

float BoxFilter(float x)
{
    // Half-open, so a point exactly between two pixels counts once: x = 0.5 gives 1, -0.5 gives 0.
    return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float TriangleFilter(float x)
{
    const float a = std::fabs(x);
    return a < 1.0f ? 1.0f - a : 0.0f;
}

float HermiteFilter(float x)
{
    const float a = std::fabs(x);
    if (a >= 1.0f)
        return 0.0f;
    const float a2 = a * a;
    // Falls from 1 at a = 0 to 0 at a = 1 with a flat slope at both ends: (2 - 3) * 1 + 1 = 0.
    return (2.0f * a - 3.0f) * a2 + 1.0f;
}

float BellFilter(float x)
{
    const float a = std::fabs(x);
    if (a < 0.5f)
        return 0.75f - a * a;
    if (a < 1.5f) {
        const float t = a - 1.5f;
        return 0.5f * (t * t);
    }
    return 0.0f;
}

float SplineFilter(float x)
{
    const float a = std::fabs(x);
    if (a < 1.0f) {
        const float a2 = a * a;
        return 0.5f * a2 * a - a2 + 2.0f / 3.0f;
    }
    if (a < 2.0f) {
        const float t = 2.0f - a;
        return t * t * t / 6.0f;
    }
    return 0.0f;
}

float Sinc(float x)
{
    // Avoids 0 / 0 at the centre, where the limit is 1.
    if (x == 0.0f)
        return 1.0f;
    const float p = static_cast<float>(std::numbers::pi * static_cast<double>(x));
    return static_cast<float>(std::sin(static_cast<double>(p)) / static_cast<double>(p));
}

float Lanczos3Filter(float x)
{
    const float a = std::fabs(x);
    if (a >= 3.0f)
        return 0.0f;
    const float s1 = Sinc(a);
    const float s2 = Sinc(a / 3.0f);
    // Each sinc uses its own pi * x; the second, stretched threefold, fades the first out to zero
    // at a = 3.
    return s1 * s2;
}

// B = C = 1/3, written out.
float MitchellFilter(float x)
{
    const float a = std::fabs(x);
    const float a2 = a * a;
    const float a3 = a2 * a;
    if (a < 1.0f)
        return (7.0f * a3 - 12.0f * a2 + 16.0f / 3.0f) / 6.0f;
    if (a < 2.0f)
        return (-7.0f / 3.0f * a3 + 12.0f * a2 - 20.0f * a + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

const std::array<ResampleFilter, 7> ResampleFilters = {{
    {"Box", BoxFilter, 0.5f},
    {"Triangle", TriangleFilter, 1.0f},
    {"Hermite", HermiteFilter, 1.0f},
    {"Bell", BellFilter, 1.5f},
    {"B-Spline", SplineFilter, 2.0f},
    {"Lanczos3", Lanczos3Filter, 3.0f},
    {"Mitchell", MitchellFilter, 2.0f},
}};

} // namespace render
