// meta_options_window.h: the two meta-analysis option dialogs of the Meta-Analysis menu, which
// edit the MetaOptions settings and save them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::meta {

// plotOptions False: continuity correction, exact methods and delayed correction; True: the
// bias plot's vertical axis and its limit lines. OK stores the answers and saves every setting;
// Cancel changes nothing.
void EditMetaOptions(bool plotOptions);

}  // namespace korvane::analyses::meta
