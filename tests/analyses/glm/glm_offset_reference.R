# Reference figures of the GLM tests of predictors far from 0 (glm_fit_test.cpp
# OffsetPredictorsKeepTheirDigits, glm_window_test.cpp PredictedLogitVarianceKeepsItsDigitsFarFromZero):
# Rscript glm_offset_reference.R. R fits each data set with the predictor shifted by hand (t =
# x - s, exact in doubles), where it is accurate; the tests' coefficients of the columns as given
# follow from these 17-digit figures in exact rational arithmetic: with (1, t, t^2) = T (1, x, x^2)
# the coefficients are b = T'a and the covariance T' V T (one predictor: b0 = a0 - s b, var b0 =
# V00 - 2 s V01 + s^2 V11, cov = V01 - s V11), e.g. in Python with fractions.Fraction.
# SPDX-License-Identifier: GPL-3.0-or-later
ctl <- glm.control(epsilon = 1e-14, maxit = 200)
num <- function(x) paste(sprintf("%.17g", x), collapse = ", ")
# The covariance at the final fit's weights, as the engine forms it.
out <- function(name, f) {
  X <- model.matrix(f)
  W <- f$prior.weights * f$family$mu.eta(f$linear.predictors)^2 / f$family$variance(fitted(f))
  V <- solve(t(X) %*% (X * W))
  cat(name, "\n  a", num(coef(f)), "\n  V", num(V), "\n  deviance", num(deviance(f)), "\n")
  invisible(V)
}
yr <- 1990:2020
yy <- c(0,0,1,0,0,0,1,0,1,0,0,1,0,1,1,0,1,0,1,1,1,0,1,1,1,1,0,1,1,1,1)
ky <- c(2,1,3,2,4,3,3,5,4,6,5,4,7,6,8,7,6,9,8,10,9,11,10,12,11,13,12,14,15,13,16)
ym <- c(0,1,0,0,1,0,1,0,0,1,1,0,1,1,0,1,1,1,0,1,1)
km <- c(3,2,4,3,5,4,6,5,5,7,6,8,7,9,8,10,9,11,12,10,13)
t <- yr - 2005
out("logistic, years (s = 2005)", glm(yy ~ t, binomial, control = ctl))
out("Poisson, years (s = 2005)", glm(ky ~ t, poisson, control = ctl))
u <- (1e6 + 0:20) - 1e6
out("logistic, 1e6 + 0..20 (s = 1e6)", glm(ym ~ u, binomial, control = ctl))
out("Poisson, 1e6 + 0..20 (s = 1e6)", glm(km ~ u, poisson, control = ctl))
v <- (1e9 + (0:20) * 0.1) - 1e9
V <- out("logistic, 1e9 + tenths (s = 1e9)", glm(ym ~ v, binomial, control = ctl))
w <- c(1, (1e9 + 13 * 0.1) - 1e9)
cat("  predicted logit variance at 1e9 + 1.3", num(sum(w * (V %*% w))), "\n")
out("Poisson, 1e9 + tenths (s = 1e9)", glm(km ~ v, poisson, control = ctl))
V <- out("logistic, years and their squares", glm(yy ~ t + I(t^2), binomial, control = ctl))
out("Poisson, years and their squares", glm(ky ~ t + I(t^2), poisson, control = ctl))
w <- c(1, 8, 64)
cat("  predicted logit variance at 2013", num(sum(w * (V %*% w))), "\n")
