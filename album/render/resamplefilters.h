#pragma once

#include <array>

namespace render {

// A filter maps a distance (in source pixels, scaled when reducing) to a weight.
// Argument, intermediate steps and result are 32-bit floats.
using FilterFunction = float (*)(float);

struct ResampleFilter
{
    const char *Name;
    FilterFunction Filter;
    float Width; // support radius
};

float BoxFilter(float x);
float TriangleFilter(float x);
float HermiteFilter(float x);
float BellFilter(float x);
float SplineFilter(float x);
float Lanczos3Filter(float x);
float MitchellFilter(float x);
float Sinc(float x);

// In this order: Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell.
extern const std::array<ResampleFilter, 7> ResampleFilters;

} // namespace render
