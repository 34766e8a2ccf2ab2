// numlib_routines.h: every routine of the numeric library as a by-name bound callable,
// `korvane::numeric::lib::ALNORM(&x)`, with the signature of numlib/korvane.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMERIC_NUMLIB_ROUTINES_H
#define KORVANE_NUMERIC_NUMLIB_ROUTINES_H

#include "numeric/numlib_binding.h"

namespace korvane::numeric::lib {

inline constinit Routine<decltype(::DPMACH)> DPMACH{"DPMACH"};
inline constinit Routine<decltype(::DCOPY)> DCOPY{"DCOPY"};
inline constinit Routine<decltype(::ALNORM)> ALNORM{"ALNORM"};
inline constinit Routine<decltype(::GAUINV)> GAUINV{"GAUINV"};
inline constinit Routine<decltype(::ALOGAM)> ALOGAM{"ALOGAM"};
inline constinit Routine<decltype(::DGAMMA)> DGAMMA{"DGAMMA"};
inline constinit Routine<decltype(::DLNREL)> DLNREL{"DLNREL"};
inline constinit Routine<decltype(::BETAIN)> BETAIN{"BETAIN"};
inline constinit Routine<decltype(::FFROMP)> FFROMP{"FFROMP"};
inline constinit Routine<decltype(::TFROMP)> TFROMP{"TFROMP"};
inline constinit Routine<decltype(::TFROMP2)> TFROMP2{"TFROMP2"};
inline constinit Routine<decltype(::BINO)> BINO{"BINO"};
inline constinit Routine<decltype(::BINO2)> BINO2{"BINO2"};
inline constinit Routine<decltype(::BINOMID)> BINOMID{"BINOMID"};
inline constinit Routine<decltype(::POISSON)> POISSON{"POISSON"};
inline constinit Routine<decltype(::POISSONI)> POISSONI{"POISSONI"};
inline constinit Routine<decltype(::PPOISEQ)> PPOISEQ{"PPOISEQ"};
inline constinit Routine<decltype(::PPOISLE)> PPOISLE{"PPOISLE"};
inline constinit Routine<decltype(::NCHI2)> NCHI2{"NCHI2"};
inline constinit Routine<decltype(::PNCT)> PNCT{"PNCT"};
inline constinit Routine<decltype(::TNCT)> TNCT{"TNCT"};
inline constinit Routine<decltype(::EXPNOS)> EXPNOS{"EXPNOS"};
inline constinit Routine<decltype(::KSP2)> KSP2{"KSP2"};
inline constinit Routine<decltype(::PRHO)> PRHO{"PRHO"};
inline constinit Routine<decltype(::GAMMAD)> GAMMAD{"GAMMAD"};
inline constinit Routine<decltype(::CHIVALP)> CHIVALP{"CHIVALP"};
inline constinit Routine<decltype(::PPCHI2)> PPCHI2{"PPCHI2"};
inline constinit Routine<decltype(::DMCA)> DMCA{"DMCA"};
inline constinit Routine<decltype(::DMCC)> DMCC{"DMCC"};
inline constinit Routine<decltype(::PPD2)> PPD2{"PPD2"};
inline constinit Routine<decltype(::PPQ2)> PPQ2{"PPQ2"};
inline constinit Routine<decltype(::PROBSR)> PROBSR{"PROBSR"};
inline constinit Routine<decltype(::QUANTSR)> QUANTSR{"QUANTSR"};
inline constinit Routine<decltype(::INITMTRND)> INITMTRND{"INITMTRND"};
inline constinit Routine<decltype(::MTRND)> MTRND{"MTRND"};
inline constinit Routine<decltype(::KVSETEXACTHOOK)> KVSETEXACTHOOK{"KVSETEXACTHOOK"};
inline constinit Routine<decltype(::FINDNEXT)> FINDNEXT{"FINDNEXT"};
inline constinit Routine<decltype(::PAIRNEXT)> PAIRNEXT{"PAIRNEXT"};
inline constinit Routine<decltype(::WMWPX)> WMWPX{"WMWPX"};
inline constinit Routine<decltype(::RANK)> RANK{"RANK"};
inline constinit Routine<decltype(::CLMAIN)> CLMAIN{"CLMAIN"};
inline constinit Routine<decltype(::SVD)> SVD{"SVD"};
inline constinit Routine<decltype(::GLSQR)> GLSQR{"GLSQR"};
inline constinit Routine<decltype(::GLSR)> GLSR{"GLSR"};
inline constinit Routine<decltype(::DUTLSI)> DUTLSI{"DUTLSI"};
inline constinit Routine<decltype(::RCOVARB)> RCOVARB{"RCOVARB"};
inline constinit Routine<decltype(::MXFAC)> MXFAC{"MXFAC"};
inline constinit Routine<decltype(::MXINV)> MXINV{"MXINV"};
inline constinit Routine<decltype(::MXSRT)> MXSRT{"MXSRT"};
inline constinit Routine<decltype(::POLINT)> POLINT{"POLINT"};
inline constinit Routine<decltype(::POLYFUNC)> POLYFUNC{"POLYFUNC"};
inline constinit Routine<decltype(::TRAPZD)> TRAPZD{"TRAPZD"};
inline constinit Routine<decltype(::MXPOSE)> MXPOSE{"MXPOSE"};

}  // namespace korvane::numeric::lib

#endif  // KORVANE_NUMERIC_NUMLIB_ROUTINES_H
