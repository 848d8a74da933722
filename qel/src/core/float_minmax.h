// fminf and fmaxf inline: the library's results, a NaN operand giving the other and a tie the
// second, without a call for each of the layout's many clamps.
#pragma once

inline float qel_fminf(float a, float b)
{
    return a < b ? a : b != b ? a : b;
}

inline float qel_fmaxf(float a, float b)
{
    return a > b ? a : b != b ? a : b;
}
