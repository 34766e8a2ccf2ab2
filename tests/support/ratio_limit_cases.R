# The table of ratio_limit_cases.h: Koopman's score limits (Biometrics 1984;40:513-517) of
# (x2/n2) / (x1/n1), coded afresh, on the counts and on the cells with 0.5 added to each:
# Rscript ratio_limit_cases.R
# SPDX-License-Identifier: GPL-3.0-or-later
# The restricted p1 under p2 = theta p1 maximises the likelihood on (0, min(1, 1/theta)]: the
# root of its score there, or the end when the score is still positive at it.
fitp1 <- function(x1, n1, x2, n2, th) {
  top <- min(1, 1 / th)
  sc <- function(p) {
    s <- (x1 + x2) / p
    if (n1 - x1 > 0) s <- s - (n1 - x1) / (1 - p)
    if (n2 - x2 > 0) s <- s - (n2 - x2) * th / (1 - th * p)
    s
  }
  hi <- top * (1 - 1e-15)
  if (sc(hi) >= 0) return(top)
  uniroot(sc, c(1e-300, hi), tol = 1e-16, maxiter = 10000)$root
}
# Pearson's chi-square of the fitted table; a cell fitted as 0 holds 0 and adds nothing.
chi <- function(x1, n1, x2, n2, th) {
  p1 <- fitp1(x1, n1, x2, n2, th); p2 <- min(1, th * p1)
  O <- c(x1, n1 - x1, x2, n2 - x2); E <- c(n1 * p1, n1 * (1 - p1), n2 * p2, n2 * (1 - p2))
  sum(ifelse(E > 0, (O - E)^2 / E, 0))
}
koopman <- function(x1, n1, x2, n2, conf = 0.95) {
  z2 <- qnorm(1 - (1 - conf) / 2)^2
  f <- function(lt) chi(x1, n1, x2, n2, exp(lt)) - z2
  inside <- log((max(x2, 0.5) / n2) / (max(x1, 0.5) / n1))
  lo <- if (x2 == 0) 0 else exp(uniroot(f, c(inside - 50, inside), tol = 1e-14)$root)
  hi <- if (x1 == 0) Inf else exp(uniroot(f, c(inside, inside + 50), tol = 1e-14)$root)
  c((x2 / n2) / (x1 / n1), lo, hi)
}
cases <- list(c(10, 20, 20, 20), c(3, 30, 15, 15), c(1, 2, 1, 1), c(20, 20, 10, 20),
              c(10, 20, 0, 20), c(0, 20, 5, 20), c(10, 40, 15, 30))
for (k in cases) {
  o <- koopman(k[1], k[2], k[3], k[4])
  cc <- koopman(k[1] + 0.5, k[2] + 1, k[3] + 0.5, k[4] + 1)
  cat(sprintf("%g %g %g %g: %.15g %.15g %.15g | %.15g %.15g %.15g\n", k[1], k[2], k[3], k[4],
              o[1], o[2], o[3], cc[1], cc[2], cc[3]))
}
