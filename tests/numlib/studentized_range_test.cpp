// studentized_range_test.cpp: the studentized range distribution and quantile (PROBSR,
// QUANTSR).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/studentized_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using namespace korvane::test;

// PROBSR takes its arguments by address, so this wrapper lets the tests pass plain values and
// literals. It returns the probability that the studentized range stays at or below q, and Quantsr
// is its inverse in the first argument. The tests check the pair in three ways: against reference
// tables through CheckTable, against each other in a round trip, and at the ends of their domains,
// where a refused argument comes back as kMissingValue in place of a probability.
double Probsr(double q, double samples, double df) { return PROBSR(&q, &samples, &df); }
// The first argument is a probability here, not a range; samples and df keep the positions they
// have in Probsr. The result is the q at which Probsr returns p, for instance about 3.877 for p =
// 0.95, three samples and 10 degrees of freedom.
double Quantsr(double p, double samples, double df) { return QUANTSR(&p, &samples, &df); }

// CheckTable reads expected and tol_eps by name, so these two fields must keep their names. The
// tables are filled by position, so reordering the doubles would still compile and silently swap
// the inputs.
struct CdfRow {
    double q, samples, df, expected, tol_eps;
};

// Shared by the probability and quantile tables, so a is q for the first and p for the second; the
// table name in the failure message tells which.
std::string DescribeRange(double a, double samples, double df) {
    std::ostringstream out;
    // The default stream precision of six significant digits is enough to tell 25000 from 25000.5,
    // the closest pair of degrees of freedom in relative terms that is printed here.
    out << a << ", " << samples << ", " << df;
    return out.str();
}

// R computes ptukey by the same rules (measured max 40 eps). The log density constant is a
// difference of terms of size DF ln DF, so one ulp of either log-gamma would show as a few
// 1e-13 relative at large DF; the bound leaves room for that.
constexpr double kRangeTol = 256;

// R 4.2.2: rows with 1e-6 < p < 1 - 1e-9 of
//   for (c in c(2, 3, 5, 10, 20, 50, 100)) for (df in c(2, 5, 10, 30, 120, 1000, 30000))
//     for (q in c(0.5, 1.5, 3, 4.5, 6, 9)) print(ptukey(q, c, df), digits = 17)
constexpr CdfRow kPtukeyRows[] = {
    {0.5, 2, 2, 0.24254212290936839, kRangeTol},
    {1.5, 2, 2, 0.60001950327351872, kRangeTol},
    {3, 2, 2, 0.83208936636478947, kRangeTol},
    {4.5, 2, 2, 0.91387032200470042, kRangeTol},
    {6, 2, 2, 0.94876197594116163, kRangeTol},
    {9, 2, 2, 0.97630646869254678, kRangeTol},
    {0.5, 2, 5, 0.26190739810602898, kRangeTol},
    {1.5, 2, 5, 0.66263168891409641, kRangeTol},
    {3, 2, 5, 0.91264069187253716, kRangeTol},
    {4.5, 2, 5, 0.97551616693775955, kRangeTol},
    {6, 2, 5, 0.9918510236593886, kRangeTol},
    {9, 2, 5, 0.99858378378970636, kRangeTol},
    {0.5, 2, 10, 0.26898618932459484, kRangeTol},
    {1.5, 2, 10, 0.68621041780275505, kRangeTol},
    {3, 2, 10, 0.94010967561227843, kRangeTol},
    {4.5, 2, 10, 0.99021351743635233, kRangeTol},
    {6, 2, 10, 0.99829072851534206, kRangeTol},
    {9, 2, 10, 0.99991796857422621, kRangeTol},
    {0.5, 2, 30, 0.27385380371494755, kRangeTol},
    {1.5, 2, 30, 0.70269075354752131, kRangeTol},
    {3, 2, 30, 0.95773054967409299, kRangeTol},
    {4.5, 2, 30, 0.9966076119983559, kRangeTol},
    {6, 2, 30, 0.9998047519753982, kRangeTol},
    {9, 2, 30, 0.99999949353430628, kRangeTol},
    {0.5, 2, 120, 0.27570600896676506, kRangeTol},
    {1.5, 2, 120, 0.70902551524493096, kRangeTol},
    {3, 2, 120, 0.96404768013493147, kRangeTol},
    {4.5, 2, 120, 0.99813746828380612, kRangeTol},
    {6, 2, 120, 0.99995627693373501, kRangeTol},
    {9, 2, 120, 0.9999999962601871, kRangeTol},
    {0.5, 2, 1000, 0.27625186822760534, kRangeTol},
    {1.5, 2, 1000, 0.71089953218078383, kRangeTol},
    {3, 2, 1000, 0.96585965614406766, kRangeTol},
    {4.5, 2, 1000, 0.99849219571749437, kRangeTol},
    {6, 2, 1000, 0.99997585839225445, kRangeTol},
    {0.5, 2, 30000, 0.27632639016824834, kRangeTol},
    {1.5, 2, 30000, 0.71115563365351608, kRangeTol},
    {3, 2, 30000, 0.96610514647531076, kRangeTol},
    {4.5, 2, 30000, 0.99853728341331904, kRangeTol},
    {6, 2, 30000, 0.99997790950300114, kRangeTol},
    {0.5, 3, 2, 0.064443205571919182, kRangeTol},
    {1.5, 3, 2, 0.38213210701715189, kRangeTol},
    {3, 3, 2, 0.7116500172346415, kRangeTol},
    {4.5, 3, 2, 0.847275449524172, kRangeTol},
    {6, 3, 2, 0.90790619575320475, kRangeTol},
    {9, 3, 2, 0.95684843116058171, kRangeTol},
    {0.5, 3, 5, 0.065701460437497902, kRangeTol},
    {1.5, 3, 5, 0.42463589720482975, kRangeTol},
    {3, 3, 5, 0.82010774772681638, kRangeTol},
    {4.5, 3, 5, 0.94598036153113019, kRangeTol},
    {6, 3, 5, 0.98147079884353738, kRangeTol},
    {9, 3, 5, 0.99670138498638616, kRangeTol},
    {0.5, 3, 10, 0.066135827849560236, kRangeTol},
    {1.5, 3, 10, 0.44195182731167426, kRangeTol},
    {3, 3, 10, 0.86501658481009103, kRangeTol},
    {4.5, 3, 10, 0.9757441912505983, kRangeTol},
    {6, 3, 10, 0.99557958465762209, kRangeTol},
    {9, 3, 10, 0.99978053365343933, kRangeTol},
    {0.5, 3, 30, 0.06642975761774092, kRangeTol},
    {1.5, 3, 30, 0.45465456475158966, kRangeTol},
    {3, 3, 30, 0.89755341328547722, kRangeTol},
    {4.5, 3, 30, 0.99076569221519284, kRangeTol},
    {6, 3, 30, 0.99944250996146677, kRangeTol},
    {9, 3, 30, 0.99999850859906725, kRangeTol},
    {0.5, 3, 120, 0.066540896491278867, kRangeTol},
    {1.5, 3, 120, 0.4596906431756847, kRangeTol},
    {3, 3, 120, 0.91020128010651258, kRangeTol},
    {4.5, 3, 120, 0.99474340324175448, kRangeTol},
    {6, 3, 120, 0.99987120514144667, kRangeTol},
    {9, 3, 120, 0.99999998879700669, kRangeTol},
    {0.5, 3, 1000, 0.066573592890988284, kRangeTol},
    {1.5, 3, 1000, 0.4611981801448507, kRangeTol},
    {3, 3, 1000, 0.91394580847797324, kRangeTol},
    {4.5, 3, 1000, 0.99570101157230384, kRangeTol},
    {6, 3, 1000, 0.99992839686480717, kRangeTol},
    {0.5, 3, 30000, 0.066578054864695618, kRangeTol},
    {1.5, 3, 30000, 0.46140484458354786, kRangeTol},
    {3, 3, 30000, 0.9144574283450424, kRangeTol},
    {4.5, 3, 30000, 0.99582388719824921, kRangeTol},
    {6, 3, 30000, 0.99993442650156683, kRangeTol},
    {0.5, 5, 2, 0.0059898314388558858, kRangeTol},
    {1.5, 5, 2, 0.18232420171736075, kRangeTol},
    {3, 5, 2, 0.55756907955948021, kRangeTol},
    {4.5, 5, 2, 0.75434420458821372, kRangeTol},
    {6, 5, 2, 0.84899738064969898, kRangeTol},
    {9, 5, 2, 0.92819552092405311, kRangeTol},
    {0.5, 5, 5, 0.004471936531621399, kRangeTol},
    {1.5, 5, 5, 0.18076849337564568, kRangeTol},
    {3, 5, 5, 0.66352976780123407, kRangeTol},
    {4.5, 5, 5, 0.88756736373919398, kRangeTol},
    {6, 5, 5, 0.9595804494678668, kRangeTol},
    {9, 5, 5, 0.99252880822646594, kRangeTol},
    {0.5, 5, 10, 0.0039190305604274471, kRangeTol},
    {1.5, 5, 10, 0.17805602407195129, kRangeTol},
    {3, 5, 10, 0.71701345201552802, kRangeTol},
    {4.5, 5, 10, 0.94078281043084688, kRangeTol},
    {6, 5, 10, 0.98844204365765775, kRangeTol},
    {9, 5, 10, 0.99939385097260802, kRangeTol},
    {0.5, 5, 30, 0.0035361828624286668, kRangeTol},
    {1.5, 5, 30, 0.17518711733644945, kRangeTol},
    {3, 5, 30, 0.76232638647346418, kRangeTol},
    {4.5, 5, 30, 0.97399520580851384, kRangeTol},
    {6, 5, 30, 0.99829724154359345, kRangeTol},
    {9, 5, 30, 0.99999519400503345, kRangeTol},
    {0.5, 5, 120, 0.003389565487519381, kRangeTol},
    {1.5, 5, 120, 0.17382803417219236, kRangeTol},
    {3, 5, 120, 0.78211671974604913, kRangeTol},
    {4.5, 5, 120, 0.98429240124596074, kRangeTol},
    {6, 5, 120, 0.99958498858281897, kRangeTol},
    {9, 5, 120, 0.99999996276276837, kRangeTol},
    {0.5, 5, 1000, 0.0033462360033507015, kRangeTol},
    {1.5, 5, 1000, 0.17339566003098422, kRangeTol},
    {3, 5, 1000, 0.78827115673982018, kRangeTol},
    {4.5, 5, 1000, 0.9869306161196516, kRangeTol},
    {6, 5, 1000, 0.99976640846797427, kRangeTol},
    {9, 5, 1000, 0.99999999701254116, kRangeTol},
    {0.5, 5, 30000, 0.0033403160555708815, kRangeTol},
    {1.5, 5, 30000, 0.17333545582459492, kRangeTol},
    {3, 5, 30000, 0.78912349503648005, kRangeTol},
    {4.5, 5, 30000, 0.98727463937353677, kRangeTol},
    {6, 5, 30000, 0.99978575738566866, kRangeTol},
    {9, 5, 30000, 0.99999999803484851, kRangeTol},
    {0.5, 10, 2, 4.6644681951003679e-05, kRangeTol},
    {1.5, 10, 2, 0.049713655946440512, kRangeTol},
    {3, 10, 2, 0.37374817028918356, kRangeTol},
    {4.5, 10, 2, 0.62583251605102619, kRangeTol},
    {6, 10, 2, 0.76283271185930202, kRangeTol},
    {9, 10, 2, 0.88450210658594075, kRangeTol},
    {0.5, 10, 5, 1.0225483229456305e-05, kRangeTol},
    {1.5, 10, 5, 0.029956660808290587, kRangeTol},
    {3, 10, 5, 0.42387606237148628, kRangeTol},
    {4.5, 10, 5, 0.77035964872249607, kRangeTol},
    {6, 10, 5, 0.91060019511390011, kRangeTol},
    {9, 10, 5, 0.98238157924497327, kRangeTol},
    {0.5, 10, 10, 4.5593771077215492e-06, kRangeTol},
    {1.5, 10, 10, 0.021252042310457794, kRangeTol},
    {3, 10, 10, 0.44913766968579077, kRangeTol},
    {4.5, 10, 10, 0.84932617897277529, kRangeTol},
    {6, 10, 10, 0.96671418827660638, kRangeTol},
    {9, 10, 10, 0.99807209128396968, kRangeTol},
    {0.5, 10, 30, 2.218339401467356e-06, kRangeTol},
    {1.5, 10, 30, 0.014947624902332641, kRangeTol},
    {3, 10, 30, 0.47229859952371223, kRangeTol},
    {4.5, 10, 30, 0.91653775758217371, kRangeTol},
    {6, 10, 30, 0.99359272047163272, kRangeTol},
    {9, 10, 30, 0.99997987090065066, kRangeTol},
    {0.5, 10, 120, 1.5938653149551667e-06, kRangeTol},
    {1.5, 10, 120, 0.012530344605856208, kRangeTol},
    {3, 10, 120, 0.48356219410272516, kRangeTol},
    {4.5, 10, 120, 0.94377609874765023, kRangeTol},
    {6, 10, 120, 0.99826587995695781, kRangeTol},
    {9, 10, 120, 0.99999983355615385, kRangeTol},
    {0.5, 10, 1000, 1.4343355225409524e-06, kRangeTol},
    {1.5, 10, 1000, 0.011820914998992764, kRangeTol},
    {3, 10, 1000, 0.48728964049520757, kRangeTol},
    {4.5, 10, 1000, 0.95163568321923742, kRangeTol},
    {6, 10, 1000, 0.99899846813422555, kRangeTol},
    {9, 10, 1000, 0.99999998657381461, kRangeTol},
    {0.5, 10, 30000, 1.4133805283207629e-06, kRangeTol},
    {1.5, 10, 30000, 0.011724245862619609, kRangeTol},
    {3, 10, 30000, 0.48781592602648893, kRangeTol},
    {4.5, 10, 30000, 0.95269417270149259, kRangeTol},
    {6, 10, 30000, 0.99907848469612293, kRangeTol},
    {9, 10, 30000, 0.9999999911645614, kRangeTol},
    {1.5, 20, 2, 0.010124290930465893, kRangeTol},
    {3, 20, 2, 0.2364713381489546, kRangeTol},
    {4.5, 20, 2, 0.50725085061132047, kRangeTol},
    {6, 20, 2, 0.67685140777743702, kRangeTol},
    {9, 20, 2, 0.83832596904991508, kRangeTol},
    {1.5, 20, 5, 0.0022136043178099013, kRangeTol},
    {3, 20, 5, 0.22440809003688519, kRangeTol},
    {4.5, 20, 5, 0.62426134886285478, kRangeTol},
    {6, 20, 5, 0.83924524819439628, kRangeTol},
    {9, 20, 5, 0.96577005293707474, kRangeTol},
    {1.5, 20, 10, 0.00065631387474823799, kRangeTol},
    {3, 20, 10, 0.2054309328753505, kRangeTol},
    {4.5, 20, 10, 0.70115445339478444, kRangeTol},
    {6, 20, 10, 0.92255163923266026, kRangeTol},
    {9, 20, 10, 0.99489077483405874, kRangeTol},
    {1.5, 20, 30, 0.00014448279330796473, kRangeTol},
    {3, 20, 30, 0.17807273410121741, kRangeTol},
    {4.5, 20, 30, 0.78741356892335412, kRangeTol},
    {6, 20, 30, 0.97940883267216283, kRangeTol},
    {9, 20, 30, 0.99992412936327968, kRangeTol},
    {1.5, 20, 120, 5.762689509719586e-05, kRangeTol},
    {3, 20, 120, 0.16092277860076212, kRangeTol},
    {4.5, 20, 120, 0.83489941927132694, kRangeTol},
    {6, 20, 120, 0.99351923603510572, kRangeTol},
    {9, 20, 120, 0.99999930579613727, kRangeTol},
    {1.5, 20, 1000, 4.1116655599025843e-05, kRangeTol},
    {3, 20, 1000, 0.15465344730370442, kRangeTol},
    {4.5, 20, 1000, 0.85109786326079639, kRangeTol},
    {6, 20, 1000, 0.99610454742124011, kRangeTol},
    {9, 20, 1000, 0.99999994344357235, kRangeTol},
    {1.5, 20, 30000, 3.9143557669207018e-05, kRangeTol},
    {3, 20, 30000, 0.15374353433978416, kRangeTol},
    {4.5, 20, 30000, 0.85339139249829188, kRangeTol},
    {6, 20, 30000, 0.9963975662351332, kRangeTol},
    {9, 20, 30000, 0.99999996275728043, kRangeTol},
    {3, 50, 2, 0.12199207065907426, kRangeTol},
    {4.5, 50, 2, 0.37580420040943519, kRangeTol},
    {6, 50, 2, 0.57106869867104004, kRangeTol},
    {9, 50, 2, 0.77702706945899414, kRangeTol},
    {3, 50, 5, 0.07564777611562, kRangeTol},
    {4.5, 50, 5, 0.42886291834415036, kRangeTol},
    {6, 50, 5, 0.72000208681730415, kRangeTol},
    {9, 50, 5, 0.93301569137690643, kRangeTol},
    {3, 50, 10, 0.043503543715743061, kRangeTol},
    {4.5, 50, 10, 0.45859859745300896, kRangeTol},
    {6, 50, 10, 0.81960919631867368, kRangeTol},
    {9, 50, 10, 0.98524897831215108, kRangeTol},
    {3, 50, 30, 0.015499794112633389, kRangeTol},
    {4.5, 50, 30, 0.49305492615847318, kRangeTol},
    {6, 50, 30, 0.92382859675003348, kRangeTol},
    {9, 50, 30, 0.99961507140294958, kRangeTol},
    {3, 50, 120, 0.005703964651725576, kRangeTol},
    {4.5, 50, 120, 0.51779394994260419, kRangeTol},
    {6, 50, 120, 0.96823021078397542, kRangeTol},
    {9, 50, 120, 0.99999566074648061, kRangeTol},
    {3, 50, 1000, 0.003420142965980825, kRangeTol},
    {4.5, 50, 1000, 0.52885334860962385, kRangeTol},
    {6, 50, 1000, 0.97924121857376756, kRangeTol},
    {9, 50, 1000, 0.99999963768181077, kRangeTol},
    {3, 50, 30000, 0.0031428136830834344, kRangeTol},
    {4.5, 50, 30000, 0.53059774881481525, kRangeTol},
    {6, 50, 30000, 0.98059334739354276, kRangeTol},
    {9, 50, 30000, 0.99999976100393662, kRangeTol},
    {3, 100, 2, 0.071964299356867212, kRangeTol},
    {4.5, 100, 2, 0.29638011515600771, kRangeTol},
    {6, 100, 2, 0.49937011301557971, kRangeTol},
    {9, 100, 2, 0.73190581224787032, kRangeTol},
    {3, 100, 5, 0.02879738131889752, kRangeTol},
    {4.5, 100, 5, 0.30360799447598757, kRangeTol},
    {6, 100, 5, 0.621511876383396, kRangeTol},
    {9, 100, 5, 0.900553036040868, kRangeTol},
    {3, 100, 10, 0.0094587246451874208, kRangeTol},
    {4.5, 100, 10, 0.29126210026833149, kRangeTol},
    {6, 100, 10, 0.71137416792350572, kRangeTol},
    {9, 100, 10, 0.97157429916376836, kRangeTol},
    {3, 100, 30, 0.00085092151851677393, kRangeTol},
    {4.5, 100, 30, 0.25670069475978619, kRangeTol},
    {6, 100, 30, 0.83127066284877282, kRangeTol},
    {9, 100, 30, 0.9988119078940022, kRangeTol},
    {3, 100, 120, 4.030101914826621e-05, kRangeTol},
    {4.5, 100, 120, 0.22069954665366553, kRangeTol},
    {6, 100, 120, 0.90807147719382386, kRangeTol},
    {9, 100, 120, 0.99998317677335358, kRangeTol},
    {3, 100, 1000, 5.0232442542995018e-06, kRangeTol},
    {4.5, 100, 1000, 0.20261766600138895, kRangeTol},
    {6, 100, 1000, 0.93397453907365113, kRangeTol},
    {9, 100, 1000, 0.99999854968796276, kRangeTol},
    {3, 100, 30000, 3.3596579356165889e-06, kRangeTol},
    {4.5, 100, 30000, 0.19967271325983646, kRangeTol},
    {6, 100, 30000, 0.93748344855788346, kRangeTol},
    {9, 100, 30000, 0.99999904102436576, kRangeTol},
};

// This pins agreement with R's quadrature, not with the true distribution. For q = 0.5, two
// samples and 10 degrees of freedom the table has 0.26898618932459, while the Student t identity
// used further down gives 0.26898618931845. That gap is about 2e-11 relative, far beyond the 256
// eps (5.7e-14) allowed here. A more accurate integration rule would therefore fail this table,
// and the references would have to be replaced together with the rule.
TEST(StudentizedRange, AgreesWithR) {
    // The row type is spelled out because a span parameter cannot be deduced from a plain array;
    // once it is given, the array converts by itself.
    CheckTable<CdfRow>(
        "PROBSR vs R ptukey", kPtukeyRows,
        [](const CdfRow& r) { return Probsr(r.q, r.samples, r.df); },
        [](const CdfRow& r) { return DescribeRange(r.q, r.samples, r.df); });
}

// The number of samples is left out because it is fixed at 2 by the identity, and so is a
// tolerance because one bound serves the whole table.
struct TwoMeansRow {
    double q, df, expected;
};

// The range of two means over s is sqrt(2) |t|: R 4.2.2 2 * pt(q / sqrt(2), df) - 1, for
//   df in c(3, 5, 10, 30, 120), q in c(0.5, 2, 4, 8). This measures the rules' own accuracy
//   (about 1.2e-10 here) against an exact identity.
constexpr TwoMeansRow kTwoMeansRows[] = {
    {0.5, 3, 0.25293992189533787}, {2, 3, 0.74778450364449567},     {4, 3, 0.93372439725847567},
    {8, 3, 0.98906234298837936},   {0.5, 5, 0.26190739810608576},   {2, 5, 0.78356277073031433},
    {4, 5, 0.96325740199484766},   {8, 5, 0.99760114595312155},     {0.5, 10, 0.26898618931844864},
    {2, 10, 0.81233012913039682},  {4, 10, 0.9820998767972362},     {8, 10, 0.99978954785669272},
    {0.5, 30, 0.2738538037149616}, {2, 30, 0.83240589198065384},    {4, 30, 0.9917426640853686},
    {8, 30, 0.99999634931813386},  {0.5, 120, 0.27570600896676067}, {2, 120, 0.84011149379730377},
    {4, 120, 0.994516311294114},   {8, 120, 0.99999989344225781},
};

// The references come from the t distribution, so this check does not share the integration error
// of ptukey and can show an error that the R table would hide. For q = 2 the matching t value is 2
// / sqrt(2) = 1.414, and with 10 degrees of freedom the probability inside plus or minus that
// value is 0.81233.
TEST(StudentizedRange, TwoMeansFollowStudentT) {
    for (const auto& row : kTwoMeansRows) {
        const double got = Probsr(row.q, 2, row.df);
        // The bound of 1e-9 relative is several times the measured error. It is much wider than
        // kRangeTol because here the quadrature error counts and not just rounding.
        EXPECT_NEAR(got, row.expected, 1e-9 * row.expected) << row.q << ", " << row.df;
    }
}

// The R tables hold values from the same kind of computation, so printed table values give a plain
// check that the arguments mean what they should. A swapped samples and df, or an upper tail
// returned for a lower one, would miss these points by far more than the tolerance.
TEST(StudentizedRange, TabulatedUpperFivePercentPoints) {
    // Tabulated upper 5% points of the studentized range for three means (3 decimals):
    // q(0.05; 3, 10) = 3.877 and q(0.05; 3, infinity) = 3.314.
    EXPECT_NEAR(Probsr(3.877, 3, 10), 0.95, 5e-4);
    // One million degrees of freedom stands in for infinity. It lies above 25000, so this call
    // takes the known-variance path, while the one before it integrates over the variance.
    EXPECT_NEAR(Probsr(3.314, 3, 1e6), 0.95, 5e-4);
    // The tolerance now applies to q, where half a unit of the third decimal is just the rounding
    // of the printed value: the quantile is 3.87678 and prints as 3.877. In the two checks on
    // probabilities the same 5e-4 is generous, because near this point the curve rises by less
    // than 0.1 per unit of q, so rounding q moves p by only about 4e-5.
    EXPECT_NEAR(Quantsr(0.95, 3, 10), 3.877, 5e-4);
}

// Checks the values where the computation changes its path: at the ends of the support the answer
// is known without integrating, and at certain degrees of freedom the method itself changes.
TEST(StudentizedRange, SupportEndsAndSwitchOvers) {
    // A range cannot be negative and is 0 with probability 0, so q = 0 and anything below it must
    // give exactly 0, not a small integration residue.
    EXPECT_EQ(Probsr(0.0, 3, 10), 0.0);
    EXPECT_EQ(Probsr(-2.0, 3, 10), 0.0);
    // An infinite q is a valid argument whose probability is exactly 1. It must be answered before
    // any arithmetic that could turn infinity into NaN.
    EXPECT_EQ(Probsr(std::numeric_limits<double>::infinity(), 3, 10), 1.0);
    // Above 25000 degrees of freedom the variance is taken as known: any such DF gives the
    // same value, while 25000 itself still integrates.
    EXPECT_EQ(Probsr(3.5, 4, 25000.5), Probsr(3.5, 4, 1e9));
    // Shows that the limit itself belongs to the integrating side. The switch leaves a visible
    // step: the references are 0.936099 at 25000 and 0.936124 at 25000.5, about 2.4e-5 apart, so
    // the function is not smooth there.
    EXPECT_NE(Probsr(3.5, 4, 25000), Probsr(3.5, 4, 25000.5));
    // The outer rule's interval width halves past 100, 800 and 5000 degrees of freedom.
    // R 4.2.2: ptukey(3.5, 4, df) on both sides of each switch.
    constexpr CdfRow switch_rows[] = {
        {3.5, 4, 100, 0.9298783952166616, kRangeTol},
        {3.5, 4, 100.5, 0.92990948426494868, kRangeTol},
        {3.5, 4, 800, 0.9353437445223266, kRangeTol},
        {3.5, 4, 800.5, 0.93534422517690341, kRangeTol},
        {3.5, 4, 5000, 0.93599890727353741, kRangeTol},
        {3.5, 4, 5000.5, 0.93599891160839865, kRangeTol},
        {3.5, 4, 25000, 0.93609920736461061, kRangeTol},
        {3.5, 4, 25000.5, 0.93612366614075959, kRangeTol},
    };
    // Each limit is paired with a value half a degree above it, so both sides of each comparison
    // are run. Between 5000 and 5000.5 the result moves by only 4.3e-9, yet the tolerance of 256
    // eps is still much finer than that, so each row is checked on its own and not merely as close
    // to its neighbour. Changing a limit, or making it exclusive, has to be measured against these
    // rows.
    CheckTable<CdfRow>(
        "PROBSR across switch-overs", switch_rows,
        [](const CdfRow& r) { return Probsr(r.q, r.samples, r.df); },
        [](const CdfRow& r) { return DescribeRange(r.q, r.samples, r.df); });
}

// Calls the inner function for a known variance directly, because through PROBSR its result could
// be seen only after integration or on the path for large degrees of freedom. Both the returned
// value and the flag are checked on each side of the cut-off at 16.
TEST(StudentizedRange, KnownVarianceKernelIsExactlyOneFromSixteen) {
    // Starts as true so that the first call has to clear it; starting from false, a call that
    // never wrote the flag would pass.
    bool above_one = true;
    EXPECT_EQ(korvane::numlib::RangeKnownVariance(16.0, 1, 5, &above_one), 1.0);
    EXPECT_FALSE(above_one);
    // The true tail beyond 15.9 is far smaller than eps, so the correctly rounded probability
    // would also be 1. A result below 1 therefore reveals the kernel's own numerical error and
    // shows that the shortcut has not yet applied. A more accurate kernel could return 1 here and
    // fail this line without being wrong.
    EXPECT_LT(korvane::numlib::RangeKnownVariance(15.9, 1, 5, &above_one), 1.0);
    EXPECT_FALSE(above_one);
}

// When the integration weights add up to slightly more than 1, the result has to be brought back
// to 1 and not be reported as a failure. Large q is where this matters, since the kernel is then 1
// or nearly so over most of the integration and nothing hides the rounding of the weights.
TEST(StudentizedRange, LargeQIsNotAFailure) {
    // Regression: PROBSR(60, 3, 7) gave MissingValue because the integrated total exceeded 1
    // by rounding; it is a probability of 1 to within the rules' accuracy.
    const struct {
        double q, samples, df;
    } rows[] = {{60, 3, 7}, {60, 3, 50}, {60, 3, 800}, {60, 3, 25000}, {100, 2, 2.3}};
    for (const auto& row : rows) {
        const double p = Probsr(row.q, row.samples, row.df);
        // This bound also catches a missing value, because 3E+300 is far above 1.
        EXPECT_LE(p, 1.0) << row.df;
        // The margin has to leave room for a real tail in the last row. With two means, q = 100
        // corresponds to t = 70.7, and at 2 degrees of freedom the probability beyond it would be
        // about 1 / 5000 = 2e-4; at 2.3 it is somewhat less. The margin of 1e-3 covers that but
        // still rejects a badly wrong total.
        EXPECT_GT(p, 1.0 - 1e-3) << row.df;
    }
}

// Here p is an input and expected is a q, the reverse of CdfRow. It is kept as a separate type so
// that a probability table cannot be passed to the quantile check by mistake, although the fields
// have the same types.
struct RangeQuantileRow {
    double p, samples, df, expected, tol_eps;
};

// The secant search stops on a step below 1e-8; its fast final convergence leaves the
// iterate much closer than that (measured 4e-13 relative).
constexpr double kQuantileTol = 1e-11 / kEps;

// R 4.2.2: uniroot(function(x) ptukey(x, c, df) - p, c(0.01, 60), tol = 1e-15)$root for
//   c in c(2, 3, 5, 10, 20, 100), df in c(2, 5, 10, 30, 120, 10000, 30000),
//   p in c(0.5, 0.9, 0.95, 0.99) (rows where uniroot bracketed the root).
constexpr RangeQuantileRow kQuantileRows[] = {
    {0.5, 2, 2, 1.1546543214371774, kQuantileTol},
    {0.9, 2, 2, 4.1281827096162402, kQuantileTol},
    {0.95, 2, 2, 6.0796374187024655, kQuantileTol},
    {0.99, 2, 2, 13.902104720019899, kQuantileTol},
    {0.5, 2, 5, 1.0276903901008474, kQuantileTol},
    {0.9, 2, 5, 2.8497087384065307, kQuantileTol},
    {0.95, 2, 5, 3.6353516951491338, kQuantileTol},
    {0.99, 2, 5, 5.702311292783925, kQuantileTol},
    {0.5, 2, 10, 0.98968370819149987, kQuantileTol},
    {0.9, 2, 10, 2.5632071008759718, kQuantileTol},
    {0.95, 2, 10, 3.1510641826645198, kQuantileTol},
    {0.99, 2, 10, 4.4820283916034818, kQuantileTol},
    {0.5, 2, 30, 0.9655623612825035, kQuantileTol},
    {0.9, 2, 30, 2.4002893647071795, kQuantileTol},
    {0.95, 2, 30, 2.8882094057638588, kQuantileTol},
    {0.99, 2, 30, 3.8890811497486473, kQuantileTol},
    {0.5, 2, 120, 0.95677165445546464, kQuantileTol},
    {0.9, 2, 120, 2.3442723835482848, kQuantileTol},
    {0.95, 2, 120, 2.8000444314229154, kQuantileTol},
    {0.99, 2, 120, 3.7015924818546559, kQuantileTol},
    {0.5, 2, 10000, 0.95390724883677325, kQuantileTol},
    {0.9, 2, 10000, 2.3263898193180164, kQuantileTol},
    {0.95, 2, 10000, 2.7721431754211752, kQuantileTol},
    {0.99, 2, 10000, 3.6434681525721295, kQuantileTol},
    {0.5, 2, 30000, 0.95387255240892688, kQuantileTol},
    {0.9, 2, 30000, 2.326174307353349, kQuantileTol},
    {0.95, 2, 30000, 2.7718076486993546, kQuantileTol},
    {0.99, 2, 30000, 3.6427727354378829, kQuantileTol},
    {0.5, 3, 2, 1.9081785184050701, kQuantileTol},
    {0.9, 3, 2, 5.7326489525703206, kQuantileTol},
    {0.95, 3, 2, 8.3307826456548533, kQuantileTol},
    {0.99, 3, 2, 19.015496331183186, kQuantileTol},
    {0.5, 3, 5, 1.7049510138581587, kQuantileTol},
    {0.9, 3, 5, 3.7171112662298578, kQuantileTol},
    {0.95, 3, 5, 4.6017254459503407, kQuantileTol},
    {0.99, 3, 5, 6.9757273330367191, kQuantileTol},
    {0.5, 3, 10, 1.6446888587139243, kQuantileTol},
    {0.9, 3, 10, 3.2703084079531277, kQuantileTol},
    {0.95, 3, 10, 3.8767767500178203, kQuantileTol},
    {0.99, 3, 10, 5.2701615370767447, kQuantileTol},
    {0.5, 3, 30, 1.6063944546835565, kQuantileTol},
    {0.9, 3, 30, 3.0172338928984948, kQuantileTol},
    {0.95, 3, 30, 3.4864200647118406, kQuantileTol},
    {0.99, 3, 30, 4.454915058158111, kQuantileTol},
    {0.5, 3, 120, 1.5924063036469749, kQuantileTol},
    {0.9, 3, 120, 2.9304090359696757, kQuantileTol},
    {0.95, 3, 120, 3.3561383961593307, kQuantileTol},
    {0.99, 3, 120, 4.1999440046164747, kQuantileTol},
    {0.5, 3, 10000, 1.5878430428068944, kQuantileTol},
    {0.9, 3, 10000, 2.9027139144532059, kQuantileTol},
    {0.95, 3, 10000, 3.3149877702573431, kQuantileTol},
    {0.99, 3, 10000, 4.1212437397478823, kQuantileTol},
    {0.5, 3, 30000, 1.5877877504463838, kQuantileTol},
    {0.9, 3, 30000, 2.9023802134282497, kQuantileTol},
    {0.95, 3, 30000, 3.3144931554064452, kQuantileTol},
    {0.99, 3, 30000, 4.1203032064595693, kQuantileTol},
    {0.5, 5, 2, 2.7130555591627981, kQuantileTol},
    {0.9, 5, 2, 7.5375316476360066, kQuantileTol},
    {0.95, 5, 2, 10.88111414421293, kQuantileTol},
    {0.99, 5, 2, 25.372048292934188, kQuantileTol},
    {0.5, 5, 5, 2.4232018924531045, kQuantileTol},
    {0.9, 5, 5, 4.6638270761177605, kQuantileTol},
    {0.95, 5, 5, 5.6731245454821417, kQuantileTol},
    {0.99, 5, 5, 8.4214949795633895, kQuantileTol},
    {0.5, 5, 10, 2.3378341569144303, kQuantileTol},
    {0.9, 5, 10, 4.0180112729214672, kQuantileTol},
    {0.95, 5, 10, 4.6542929979212531, kQuantileTol},
    {0.99, 5, 10, 6.1360933134663602, kQuantileTol},
    {0.5, 5, 30, 2.2834542586169526, kQuantileTol},
    {0.9, 5, 30, 3.6478916073555232, kQuantileTol},
    {0.95, 5, 30, 4.1020790195666832, kQuantileTol},
    {0.99, 5, 30, 5.047605131953615, kQuantileTol},
    {0.5, 5, 120, 2.2634925165975921, kQuantileTol},
    {0.9, 5, 120, 3.5197880517500701, kQuantileTol},
    {0.95, 5, 120, 3.9169376908331994, kQuantileTol},
    {0.99, 5, 120, 4.7085002137155083, kQuantileTol},
    {0.5, 5, 10000, 2.2569616930110006, kQuantileTol},
    {0.9, 5, 10000, 3.4787751967793445, kQuantileTol},
    {0.95, 5, 10000, 3.8583598890356163, kQuantileTol},
    {0.99, 5, 10000, 4.6040682514214728, kQuantileTol},
    {0.5, 5, 30000, 2.256882493026751, kQuantileTol},
    {0.9, 5, 30000, 3.4782805507930354, kQuantileTol},
    {0.95, 5, 30000, 3.857655510384268, kQuantileTol},
    {0.99, 5, 30000, 4.6028210421983378, kQuantileTol},
    {0.5, 10, 2, 3.6450680736042558, kQuantileTol},
    {0.9, 10, 2, 9.7248967893328668, kQuantileTol},
    {0.95, 10, 2, 13.993854035380988, kQuantileTol},
    {0.99, 10, 2, 34.925601863382461, kQuantileTol},
    {0.5, 10, 5, 3.2526425718407554, kQuantileTol},
    {0.9, 10, 5, 5.8159030786859596, kQuantileTol},
    {0.95, 10, 5, 6.9946977777772883, kQuantileTol},
    {0.99, 10, 5, 10.239281106575126, kQuantileTol},
    {0.5, 10, 10, 3.1368097249880278, kQuantileTol},
    {0.9, 10, 10, 4.9132108506236927, kQuantileTol},
    {0.95, 10, 10, 5.5983864654365192, kQuantileTol},
    {0.99, 10, 10, 7.2133492183158907, kQuantileTol},
    {0.5, 10, 30, 3.0618962852028204, kQuantileTol},
    {0.9, 10, 30, 4.3806065275271928, kQuantileTol},
    {0.95, 10, 30, 4.8241412861063591, kQuantileTol},
    {0.99, 10, 30, 5.7562549075767331, kQuantileTol},
    {0.5, 10, 120, 3.0336991090986101, kQuantileTol},
    {0.9, 10, 120, 4.1914021387498011, kQuantileTol},
    {0.95, 10, 120, 4.5595379941670231, kQuantileTol},
    {0.99, 10, 120, 5.2992139449201749, kQuantileTol},
    {0.5, 10, 10000, 3.0243159727863951, kQuantileTol},
    {0.9, 10, 10000, 4.1300883257407586, kQuantileTol},
    {0.95, 10, 10000, 4.4751411492079765, kQuantileTol},
    {0.99, 10, 10000, 5.1583176036805858, kQuantileTol},
    {0.5, 10, 30000, 3.0242015680841217, kQuantileTol},
    {0.9, 10, 30000, 4.1293463986733414, kQuantileTol},
    {0.95, 10, 30000, 4.474124221587398, kQuantileTol},
    {0.99, 10, 30000, 5.1566349600973886, kQuantileTol},
    {0.5, 20, 2, 4.4505820863345313, kQuantileTol},
    {0.9, 20, 2, 11.676936344176514, kQuantileTol},
    {0.95, 20, 2, 16.783124161030369, kQuantileTol},
    {0.99, 20, 2, 44.526266252183532, kQuantileTol},
    {0.5, 20, 5, 3.9703919267499179, kQuantileTol},
    {0.9, 20, 5, 6.8627688751444493, kQuantileTol},
    {0.95, 20, 5, 8.2080411891801095, kQuantileTol},
    {0.99, 20, 5, 11.932186915458157, kQuantileTol},
    {0.5, 20, 10, 3.8285577925257686, kQuantileTol},
    {0.9, 20, 10, 5.7262705451673499, kQuantileTol},
    {0.95, 20, 10, 6.4669850433080063, kQuantileTol},
    {0.99, 20, 10, 8.2256381291865779, kQuantileTol},
    {0.5, 20, 30, 3.7353595451786799, kQuantileTol},
    {0.9, 20, 30, 5.0341636910197014, kQuantileTol},
    {0.95, 20, 30, 5.474956973456524, kQuantileTol},
    {0.99, 20, 30, 6.4073935308869059, kQuantileTol},
    {0.5, 20, 120, 3.6987533580518859, kQuantileTol},
    {0.9, 20, 120, 4.7793318067362245, kQuantileTol},
    {0.95, 20, 120, 5.1259427754922537, kQuantileTol},
    {0.99, 20, 120, 5.8271844359268972, kQuantileTol},
    {0.5, 20, 10000, 3.6860717051631728, kQuantileTol},
    {0.9, 20, 10000, 4.6951289331938488, kQuantileTol},
    {0.95, 20, 10000, 5.0130539696071912, kQuantileTol},
    {0.99, 20, 10000, 5.6473639736500925, kQuantileTol},
    {0.5, 20, 30000, 3.6859147766922677, kQuantileTol},
    {0.9, 20, 30000, 4.6941044110129617, kQuantileTol},
    {0.95, 20, 30000, 5.0116887930881848, kQuantileTol},
    {0.99, 20, 30000, 5.6452146980528113, kQuantileTol},
    {0.5, 100, 2, 6.0055636153941476, kQuantileTol},
    {0.9, 100, 2, 15.519458252924567, kQuantileTol},
    {0.95, 100, 2, 21.849336188674073, kQuantileTol},
};

// The references are roots of R's ptukey, so they carry the same integration error as PROBSR, and
// the comparison measures mainly how well the search converges. The inputs reach from p = 0.5 to
// 0.99, with roots from about 0.95 up to 44.5. The bracket used for the references ended at 60, so
// this table says nothing about larger quantiles.
TEST(StudentizedRange, QuantileAgreesWithRootOfR) {
    // CheckTable counts in eps, which is why the tolerance of 1e-11 relative is stored divided by
    // kEps, as roughly 45000. At the largest root, 44.53, it allows an error of about 4.5e-10 in
    // q.
    CheckTable<RangeQuantileRow>(
        "QUANTSR vs root of R ptukey", kQuantileRows,
        [](const RangeQuantileRow& r) { return Quantsr(r.p, r.samples, r.df); },
        [](const RangeQuantileRow& r) { return DescribeRange(r.p, r.samples, r.df); });
}

// Reuses the inputs of the quantile table but ignores its expected values, so the two functions
// are tested against each other without R. An error common to both would go unseen here; the
// tables above are what guard against that.
TEST(StudentizedRange, QuantileRoundTrips) {
    for (const auto& row : kQuantileRows) {
        const double q = Quantsr(row.p, row.samples, row.df);
        // The bound is absolute and in p, and it can be stricter than the quantile table. For p =
        // 0.5 with two samples and 2 degrees of freedom, q is 1.15 and the curve rises by about
        // 0.36 per unit. The 1e-11 relative error allowed there would shift p by about 4e-12, four
        // times what passes here.
        EXPECT_NEAR(Probsr(q, row.samples, row.df), row.p, 1e-12)
            << DescribeRange(row.p, row.samples, row.df);
    }
}

// Fixes the edges of the quantile's domain, some of which differ from those of the probability,
// and checks that the inner function names the reason for a refusal.
TEST(StudentizedRange, QuantileDegreesOfFreedomAndProbabilityEnds) {
    // The value is just under 2, so rounding degrees of freedom to a whole number before the test
    // would wrongly accept it.
    EXPECT_EQ(Quantsr(0.95, 3, 1.999), kMissingValue);
    // The limit is inclusive: exactly 2 degrees of freedom must be computed, and the tables above
    // depend on this for their rows with df = 2.
    EXPECT_NE(Quantsr(0.95, 3, 2.0), kMissingValue);
    // The lower end of the probability range has a finite answer, since the support starts at 0.
    // The upper end has none and is refused, as the out-of-domain rows below require.
    EXPECT_EQ(Quantsr(0.0, 3, 10), 0.0);
    // The wrapper reports a refusal only through its return value, which does not say which
    // argument was at fault. The inner function fills this structure, so the cause can be checked
    // separately.
    korvane::numlib::RangeQuantileFaults faults;
    // The last argument, 1.5, is the degrees of freedom and lies below the limit of 2. The
    // returned value is ignored because the flag is the point of this call.
    korvane::numlib::RangeQuantile(0.95, 1, 3, 1.5, &faults);
    EXPECT_TRUE(faults.bad_df);
}

// Separates arguments that must be refused from extreme ones that still have an answer. An
// infinite q belongs to the second group and gives 0 or 1, whereas an infinite number of samples
// or a negative infinite df is refused.
TEST(StudentizedRange, OutOfDomain) {
    // A short name keeps the rows readable. The same constant serves in two roles: as an input it
    // means an argument that is itself missing, and as an expected result it means that the
    // function declined. A missing input must therefore come out as missing and not be used as the
    // number 3E+300.
    constexpr double M = kMissingValue;
    // Missing arguments, fewer than two means, non-positive DF, and (for the quantile)
    // probabilities of 1 or outside [0, 1] give MissingValue.
    const DomainRow probsr_rows[] = {
        {"q NaN", {kNaN, 3, 10}, {M}},
        {"q missing", {M, 3, 10}, {M}},
        {"samples NaN", {3, kNaN, 10}, {M}},
        {"samples missing", {3, M, 10}, {M}},
        {"samples +Inf", {3, kInf, 10}, {M}},
        {"samples 1.5", {3, 1.5, 10}, {M}},
        {"df NaN", {3, 3, kNaN}, {M}},
        {"df missing", {3, 3, M}, {M}},
        {"df 0", {3, 3, 0}, {M}},
        {"df -Inf", {3, 3, -kInf}, {M}},
        {"q -Inf", {-kInf, 3, 10}, {0.0}},
        {"q +Inf", {kInf, 3, 10}, {1.0}},
    };
    // The lambda receives the inputs of a row as an array in the order of the wrapper's
    // parameters, so a[0] is q, a[1] the samples and a[2] the degrees of freedom. Only a result is
    // supplied, because PROBSR has no fault argument. The row with 1.5 samples shows that a
    // fraction below 2 is refused and not rounded up to two means.
    korvane::test::CheckOutOfDomain(
        "PROBSR", probsr_rows, [](const double* a) { return Outcome{Probsr(a[0], a[1], a[2])}; });
    // A probability of 1 would need an infinite quantile, so it is refused together with values
    // outside the unit interval. In each row only one argument is bad and the other two are
    // ordinary, so a refusal can be traced to the argument named in the label.
    const DomainRow quantsr_rows[] = {
        {"p NaN", {kNaN, 3, 10}, {M}},     {"p missing", {M, 3, 10}, {M}},
        {"p -0.1", {-0.1, 3, 10}, {M}},    {"p 1", {1.0, 3, 10}, {M}},
        {"p 1.1", {1.1, 3, 10}, {M}},      {"p +Inf", {kInf, 3, 10}, {M}},
        {"samples 1", {0.9, 1, 10}, {M}},  {"samples NaN", {0.9, kNaN, 10}, {M}},
        {"df NaN", {0.9, 3, kNaN}, {M}},   {"df missing", {0.9, 3, M}, {M}},
        {"df -Inf", {0.9, 3, -kInf}, {M}},
    };
    korvane::test::CheckOutOfDomain("QUANTSR", quantsr_rows, [](const double* a) {
        // Here a[0] is the probability. NaN rows need care in the routine, since a NaN fails
        // comparisons such as p < 0 and p >= 1 alike and would slip past a range test written only
        // in that form.
        return Outcome{Quantsr(a[0], a[1], a[2])};
    });
}

}  // namespace
