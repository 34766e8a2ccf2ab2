// offset_test_support.h: the data of the offset and near-exact least-squares tests, whose
// reference values exact_least_squares.py computes by rational arithmetic on these doubles.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace korvane::analyses::regression::testing {

// y on x = 1e6 + t, t = 0..20, for the curve of degree 2.
inline const std::vector<double> kMillionY = {
    46.815, 48.444, 49.606, 51.115, 52.157, 53.139, 54.468, 55.330, 56.132, 57.281, 57.963,
    58.585, 59.554, 60.056, 60.905, 61.287, 61.609, 62.278, 62.480, 62.622, 63.111};

inline std::vector<double> MillionX() {
    std::vector<double> x;
    for (int t = 0; t <= 20; ++t) x.push_back(1e6 + t);
    return x;
}

// y on the calendar years 1990..2020, for the cubic, and a second predictor near 1e6 and
// weights for the multiple fits.
inline const std::vector<double> kYearsY = {
    193.99, 197.10, 205.37, 207.84, 215.50, 217.39, 224.51, 225.90, 227.07, 233.52, 234.29,
    240.39, 240.84, 246.65, 246.85, 252.44, 252.46, 252.42, 257.83, 257.72, 263.10, 262.99,
    268.40, 268.37, 273.89, 274.00, 274.21, 280.03, 280.50, 286.61, 287.40};

inline std::vector<double> Years() {
    std::vector<double> x;
    for (int t = 1990; t <= 2020; ++t) x.push_back(t);
    return x;
}

inline std::vector<double> YearsSecond() {
    std::vector<double> z;
    for (int i = 0; i < 31; ++i) z.push_back(1e6 + ((7 * i) % 13) / 4.0);
    return z;
}

inline std::vector<double> YearsWeights() {
    std::vector<double> w;
    for (int i = 0; i < 31; ++i) w.push_back(1 + i % 3);
    return w;
}

// y = 2 x1 + 1e-9 e on x1 near 20, and x4 of pure noise: a close fit, not an exact one.
inline const std::vector<double> kNearX1 = {19.3, 20.1, 19.8, 20.6, 19.5, 20.9,
                                            20.2, 19.7, 20.4, 19.9, 20.7, 19.6};
inline const std::vector<double> kNearX4 = {0.37,  -1.21, 0.84,  0.12, -0.56, 1.43,
                                            -0.98, 0.25,  -0.31, 0.77, -1.05, 0.49};
inline const std::vector<double> kNearY = {38.600000000600, 40.199999998900, 39.600000000300,
                                           41.200000000900, 38.999999999600, 41.799999999200,
                                           40.400000001200, 39.399999999800, 40.800000000500,
                                           39.799999999100, 41.400000000100, 39.199999999800};

}  // namespace korvane::analyses::regression::testing
