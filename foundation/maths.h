// Thin wrappers over the platform's mathematics and the few constants the
// colour and calculator code needs.
#pragma once

#include <cstdint>

constexpr double Pi = 3.141592653589793;

double Sqrt(double x);
double Pow(double x, double y);
double Acos(double x);
double Atan(double x);
double Cos(double x);
double Sin(double x);
double Log(double x);  // natural
double Log10(double x);

double DegToRad(double x);
double RadToDeg(double x);

// The gamma base of the calibrated colour spaces: samples are raised to the
// power GammaBase() / Gamma.
double GammaBase();

// The 32-bit truncation of x, plus one when x is positive and not whole.
std::int32_t CeilToInt(double x);
// The 32-bit truncation of x, minus one when x is negative and not whole.
std::int32_t FloorToInt(double x);
// Truncation toward zero, saturated to the 32-bit range (NaN gives 0).
std::int32_t TruncToInt(double x);

// Converts a little-endian 32-bit value read from a file to host order.
void LittleEndian32(std::uint32_t* value);
