// preference_allocation_computation.cpp: preference allocation.
//
// Method: ranks are served in order and, within a rank, groups by number; a group's
// candidates (unplaced subjects whose choice of that rank is the group, while it has room)
// are shuffled by three exchange passes whenever there are two or more, and the first as many
// as there are places are placed. The subjects whose choices all failed take the open places,
// listed group by group and shuffled the same way, in subject order. The order of the passes
// fixes the order in which the stream is consumed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/preference_allocation_computation.h"

#include <cmath>
#include <utility>

#include "numeric/numlib_routines.h"
#include "platform/runtime/number_format.h"

namespace korvane::analyses::design {

namespace {

void Shuffle(std::vector<int32_t>& list) {
    const int64_t n = int64_t(list.size());
    for (int pass = 0; pass < 3; ++pass)
        for (int64_t j = 0; j < n; ++j) {
            int64_t m = int64_t(std::floor(double(n) * numeric::lib::MTRND()));
            if (m >= n) m = n - 1;
            std::swap(list[j], list[m]);
        }
}

QString General(double x) { return platform::runtime::FormatGeneral(x); }

}  // namespace

PreferenceAllocationResult AllocatePreferences(
    const std::vector<double>& capacities, const std::vector<std::vector<double>>& preferences) {
    PreferenceAllocationResult r;
    const int32_t G = int32_t(capacities.size());
    const int32_t P = int32_t(preferences.size());
    const int32_t S = P > 0 ? int32_t(preferences[0].size()) : 0;
    r.groups = G;
    r.subjects = S;
    for (double c : capacities) r.capacity += c;
    for (int32_t rank = 0; rank < P; ++rank)
        for (int32_t s = 0; s < S; ++s) {
            const double v = s < int32_t(preferences[rank].size()) ? preferences[rank][s] : 0;
            if (!(v >= 1 && v <= G)) {
                r.fault = kPreferenceInvalid;
                r.message = QStringLiteral("invalid preference in group ") +
                            QString::number(rank + 1) + QStringLiteral("at row ") +
                            QString::number(s + 1);
                return r;
            }
        }
    if (G < P) {
        r.fault = kPreferenceFewerGroups;
        r.message = QStringLiteral("fewer groups than preferences");
        return r;
    }
    if (r.capacity < S) {
        r.fault = kPreferenceOverCapacity;
        r.message = QStringLiteral("more subects (") + QString::number(S) +
                    QStringLiteral(") than total capacity of groups (") + General(r.capacity) +
                    QStringLiteral(")");
        return r;
    }
    // A fractional capacity leaves the final draw short of places.
    for (int32_t g = 0; g < G; ++g)
        if (capacities[g] != std::floor(capacities[g]) || !std::isfinite(capacities[g])) {
            r.fault = kPreferenceFractionalCapacity;
            r.message = QStringLiteral("the capacity of group ") + QString::number(g + 1) +
                        QStringLiteral(" is not a whole number");
            return r;
        }
    std::vector<bool> placed(S, false);
    std::vector<double> count(G, 0);
    r.group.assign(S, 0);
    int32_t k = 0;
    std::vector<int32_t> candidates;
    for (int32_t rank = 0; rank < P; ++rank)
        for (int32_t g = 1; g <= G; ++g) {
            candidates.clear();
            if (count[g - 1] < capacities[g - 1])
                for (int32_t s = 0; s < S; ++s)
                    if (!placed[s] && preferences[rank][s] == g) candidates.push_back(s);
            const int64_t n = int64_t(candidates.size());
            if (n == 0) continue;
            if (n > 1) Shuffle(candidates);
            const double left = capacities[g - 1] - count[g - 1];
            const int64_t take = n < left ? n : n - int64_t(std::nearbyint(n - left));
            for (int64_t i = 0; i < take; ++i) {
                r.group[candidates[i]] = g;
                placed[candidates[i]] = true;
                count[g - 1] += 1;
                ++k;
            }
        }
    if (k < S) {
        std::vector<int32_t> places;
        for (int32_t g = 1; g <= G; ++g)
            if (count[g - 1] < capacities[g - 1]) {
                const int64_t open = int64_t(std::nearbyint(capacities[g - 1] - count[g - 1]));
                for (int64_t i = 0; i < open; ++i) places.push_back(g);
            }
        Shuffle(places);
        size_t next = 0;
        for (int32_t s = 0; s < S; ++s)
            if (!placed[s] && next < places.size()) r.group[s] = places[next++];
    }
    return r;
}

}  // namespace korvane::analyses::design
