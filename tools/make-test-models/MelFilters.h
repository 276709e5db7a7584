#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace TestModels {

// Slaney-style mel filters (area-normalised triangles on the Slaney mel
// scale, 0 Hz to Nyquist) over the nBins bins of a real FFT, row per mel band.
inline std::vector<float> melFilters(int nMels, int nBins, int sampleRate)
{
    const double fSp = 200.0 / 3.0, minLogHz = 1000.0, minLogMel = minLogHz / fSp;
    const double logStep = std::log(6.4) / 27.0;
    auto hzToMel = [&](double hz) {
        return hz < minLogHz ? hz / fSp : minLogMel + std::log(hz / minLogHz) / logStep;
    };
    auto melToHz = [&](double mel) {
        return mel < minLogMel ? mel * fSp : minLogHz * std::exp(logStep * (mel - minLogMel));
    };
    const double nyquist = sampleRate / 2.0;
    const double maxMel = hzToMel(nyquist);
    std::vector<double> points(nMels + 2);
    for (int i = 0; i < nMels + 2; ++i)
        points[i] = melToHz(maxMel * i / (nMels + 1));
    std::vector<float> filters(size_t(nMels) * nBins, 0.0f);
    for (int m = 0; m < nMels; ++m) {
        const double lo = points[m], mid = points[m + 1], hi = points[m + 2];
        const double norm = 2.0 / (hi - lo);
        for (int k = 0; k < nBins; ++k) {
            const double f = k * nyquist / (nBins - 1);
            const double w = std::max(0.0, std::min((f - lo) / (mid - lo), (hi - f) / (hi - mid)));
            filters[size_t(m) * nBins + k] = float(w * norm);
        }
    }
    return filters;
}

} // namespace TestModels
