/* korvane.h: the exported C interface of the numeric library libkorvane.so.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Every argument is passed by address, inputs included. Doubles are IEEE 64-bit, integers
 * 32-bit signed. Matrices are stored column by column with a leading dimension. A routine
 * that cannot report a fault through an argument returns MissingValue (3E+300, DPMACH(1)).
 * Several routines do nothing when their fault argument is non-zero on entry and never clear
 * it, so callers clear it before a sequence of calls.
 */
#ifndef KORVANE_NUMLIB_KORVANE_H
#define KORVANE_NUMLIB_KORVANE_H

#include <stdint.h>

/* The number that marks a missing or not computed value, in and out of every routine. */
#define KORVANE_MISSING_VALUE 3E+300

#if defined(KORVANE_BUILDING_LIBRARY)
#define KORVANE_API __attribute__((visibility("default")))
#else
#define KORVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Machine constants and kernels ------------------------------------------------------ */
KORVANE_API double DPMACH(const int32_t* i);
KORVANE_API void DCOPY(const int32_t* n, const double* dx, const int32_t* incx, double* dy,
                       const int32_t* incy);

/* ---- Normal distribution ---------------------------------------------------------------- */
KORVANE_API double ALNORM(const double* x);
KORVANE_API double GAUINV(const double* p, int32_t* ifault);

/* ---- Gamma function family -------------------------------------------------------------- */
KORVANE_API double ALOGAM(const double* x);
KORVANE_API double DGAMMA(const double* x);
KORVANE_API double DLNREL(const double* x);

/* ---- Incomplete beta, t and F ----------------------------------------------------------- */
KORVANE_API double BETAIN(const double* x, const double* p, const double* q, int32_t* ifault);
KORVANE_API double FFROMP(const double* dfd, const double* dfn, const double* p);
KORVANE_API double TFROMP(const double* p, const double* df);
KORVANE_API double TFROMP2(const double* p, const double* df);

/* ---- Binomial and Poisson --------------------------------------------------------------- */
KORVANE_API void BINO(const int32_t* n, const double* p, const int32_t* r, double* peq, double* ple,
                      double* pge, int32_t* ifault);
KORVANE_API void BINO2(const int32_t* n, const double* p, const int32_t* r, double* p1, double* p2,
                       int32_t* ifault);
KORVANE_API void BINOMID(const int32_t* n, const double* p, const int32_t* r, double* midp1,
                         double* midp2, int32_t* ifault);
KORVANE_API void POISSON(const double* mean, const int32_t* n, double* pge, double* ple,
                         double* peq, int32_t* ifault);
KORVANE_API void POISSONI(const int32_t* tail, const double* p, double* mean, double* peq,
                          double* pge, double* ple, const int32_t* n, int32_t* ifault);
KORVANE_API double PPOISEQ(const int32_t* n, const double* mean);
KORVANE_API double PPOISLE(const int32_t* n, const double* mean);

/* ---- Non-central chi-square and t ------------------------------------------------------- */
KORVANE_API double NCHI2(const double* df, const double* lambda, const double* x);
KORVANE_API double PNCT(const double* t, const int32_t* df, const double* delta, int32_t* ifault);
KORVANE_API double TNCT(const double* p, const int32_t* df, const double* delta, int32_t* ifault);

/* ---- Rank statistics and normal scores -------------------------------------------------- */
KORVANE_API double EXPNOS(const int32_t* i, const int32_t* n);
KORVANE_API double KSP2(const int32_t* m, const int32_t* n, const double* d, int32_t* ifault);
KORVANE_API double PRHO(const int32_t* n, const int32_t* is, int32_t* ifault);

/* ---- Incomplete gamma and chi-square quantile ------------------------------------------- */
KORVANE_API double GAMMAD(const double* x, const double* shape, int32_t* ifault);
/* P(X > CHI) for X chi-square on DF degrees of freedom, computed directly (not as 1 - GAMMAD),
 * so that it keeps its relative accuracy down to the smallest doubles; MissingValue for a
 * missing argument, DF <= 0 or CHI < 0. */
KORVANE_API double CHIVALP(const double* chi, const double* df);
KORVANE_API double PPCHI2(const double* p, const double* df, int32_t* ifault);

/* ---- Multiple comparisons --------------------------------------------------------------- */
KORVANE_API void DMCA(const int32_t* k, const double* lambda, const int32_t* df, const double* conf,
                      double* crit, int32_t* ifault);
KORVANE_API void DMCC(const int32_t* k, const double* lambda, const int32_t* df, const double* conf,
                      double* crit, int32_t* ifault);
KORVANE_API void PPD2(const int32_t* k, const double* lambda, const int32_t* df, double* prob,
                      const double* t, int32_t* ifault);
KORVANE_API void PPQ2(const int32_t* k, const double* lambda, const int32_t* df, double* prob,
                      const double* t, int32_t* ifault);

/* ---- Studentized range ------------------------------------------------------------------ */
KORVANE_API double PROBSR(const double* q, const double* samples, const double* df);
KORVANE_API double QUANTSR(const double* p, const double* samples, const double* df);

/* ---- Random numbers --------------------------------------------------------------------- */
KORVANE_API void INITMTRND(const int32_t* seed);
KORVANE_API double MTRND(void);

/* ---- Exact enumeration ------------------------------------------------------------------ */
/* Progress and cancel hook of the long exact routines (RCNWA, WMWPX), off by default. When
 * set, a routine calls HOOK(&fraction, CONTEXT) now and then during its run (every few
 * thousand steps; fraction is a rough estimate from 0 to 1 of the work done) and, when the
 * hook returns non-zero, stops and reports IFAULT = 9 (cancelled); its other outputs then
 * carry no result. A null HOOK switches it off. Process-wide: set it from the thread that
 * calls the routines. */
typedef int32_t (*KVEXACTHOOKFN)(const double* fraction, void* context);
KORVANE_API void KVSETEXACTHOOK(KVEXACTHOOKFN hook, void* context);
KORVANE_API int32_t FINDNEXT(int32_t* count, const int32_t* current, const int32_t* x,
                             const int32_t* nx, const int32_t* y, const int32_t* ny);
KORVANE_API int32_t PAIRNEXT(int32_t* count, const int32_t* current, const int32_t* x,
                             const int32_t* n);
/* IFAULT: 0, 9 cancelled by the hook, 10 work space not obtained (P not written). */
KORVANE_API void WMWPX(const int32_t* m, const int32_t* n, int32_t* scores, const int32_t* u2,
                       double* p, int32_t* ifault);

/* ---- Ranks ------------------------------------------------------------------------------ */
KORVANE_API void RANK(const double* x, double* r, const int32_t* n, const int32_t* tiekind,
                      double* tiesum);

/* ---- Conditional logistic regression ---------------------------------------------------- */
KORVANE_API void CLMAIN(const int32_t* nsets, const int32_t* ncase, const int32_t* ncont,
                        const int32_t* p, const double* x, const int32_t* ldx, double* logl,
                        double* beta, double* u, double* cov, double* wb, double* wd1, double* wd2,
                        double* we, const int32_t* maxit, const double* tol, int32_t* iter,
                        int32_t* ifault);

/* ---- Exact r x c test ------------------------------------------------------------------- */
/* IFAULT: 0; 1 an entry below 0 (PRT, PRE untouched) or the node store of a stage could not
 * grow; 2 all entries zero (PRT = PRE = MissingValue); 3 fixed work space not obtained;
 * 4 the shortest-path table could not grow; 5, 6 a node key would overflow 64 bits; 7 the
 * bounds table could not grow; 9 cancelled by the hook. Only IFAULT 0 gives usable PRT, PRE. */
KORVANE_API void RCNWA(const int32_t* nrow, const int32_t* ncol, const double* table,
                       const double* expect, double* prt, double* pre, int32_t* ifault);

/* ---- Cochran-Mantel-Haenszel ------------------------------------------------------------ */
/* IFAULT: 0; 4 ISTAT not 1 to 3; 5 NSTRAT below 1; 6, 7 fewer than two rows, columns; 9, 10, 14
 * work space (ISTAT 1, 2, 3) not obtained; 10 all column scores equal (ISTAT 2, 3); 12 all row
 * scores equal (ISTAT 3); 13 a negative, NaN or missing count; the factorisation's own codes.
 * STAT, DF and P are MissingValue when nothing was computed. */
KORVANE_API void GENCMH(const int32_t* nstrat, const int32_t* nrow, const int32_t* ncol,
                        const double* table, const double* cscore, const double* rscore,
                        const int32_t* istat, double* stat, double* df, double* p, int32_t* ifault);

/* ---- Singular value decomposition ------------------------------------------------------- */
KORVANE_API void SVD(const int32_t* nm, const int32_t* m, const int32_t* n, double* w, double* u,
                     double* v, int32_t* ierr, double* rv1);

/* ---- Least squares ---------------------------------------------------------------------- */
KORVANE_API void GLSQR(const int32_t* phase, const int32_t* inter, const int32_t* centre,
                       const int32_t* nrows, const int32_t* ncols, const double* x,
                       const int32_t* ldx, const int32_t* nx, const int32_t* xcols,
                       const int32_t* ny, const int32_t* ycols, const int32_t* fcol,
                       const int32_t* wcol, double* b, const int32_t* ldb, double* r,
                       const int32_t* ldr, double* scale, int32_t* rank, double* dferr,
                       double* ssres, int32_t* nmiss, double* xlo, double* xhi, double* work,
                       int32_t* ifault);
KORVANE_API void GLSR(const int32_t* nobs, const double* y, const int32_t* ncol, const double* x,
                      const int32_t* ldx, const int32_t* inter, double* b, double* sstot,
                      double* ssres, int32_t* ifault);
KORVANE_API void DUTLSI(const int32_t* n, const double* r, const int32_t* ldr, const int32_t* nb,
                        const double* b, const int32_t* ldb, const int32_t* mode, int32_t* rank,
                        double* sol, const int32_t* ldsol, double* rinv, const int32_t* ldrinv,
                        int32_t* ifault);
KORVANE_API void RCOVARB(const int32_t* n, const double* r, const int32_t* ldr, const double* s2,
                         double* cov, const int32_t* ldcov, int32_t* ifault);

/* ---- Triangular solve, inverse and Cholesky factorisation ------------------------------- */
KORVANE_API void MXFAC(const int32_t* n, const double* a, const int32_t* lda, const double* tol,
                       int32_t* rank, double* r, const int32_t* ldr, int32_t* ifault);
KORVANE_API void MXINV(const int32_t* n, const double* r, const int32_t* ldr, const int32_t* nb,
                       const double* b, const int32_t* ldb, const int32_t* mode, int32_t* rank,
                       double* sol, const int32_t* ldsol, double* rinv, const int32_t* ldrinv,
                       int32_t* ifault);

/* ---- Sorting observations by key variables ---------------------------------------------- */
KORVANE_API void MXSRT(const int32_t* nvar, const int32_t* nobs, double* a, const int32_t* lda,
                       const int32_t* nkey, const int32_t* keys, int32_t* iperm, int32_t* ngroup,
                       int32_t* ni, double* wk, int32_t* iwk, int32_t* ifault);

/* ---- Interpolation, integration and transpose ------------------------------------------- */
KORVANE_API void POLINT(const double* xa, const double* ya, const int32_t* n, const double* x,
                        double* y, double* dy, int32_t* ifault);
KORVANE_API double POLYFUNC(const double* x, const double* coef, const int32_t* ncoef);
KORVANE_API void TRAPZD(const double* a, const double* b, double* s, const int32_t* stage,
                        const double* coef, const int32_t* ncoef);
KORVANE_API void MXPOSE(const int32_t* m, const int32_t* n, double* a, int32_t* ifault);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_NUMLIB_KORVANE_H */
