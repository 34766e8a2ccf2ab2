# Reference figures of the Cox tests of covariates far from 0 and in large or small units
# (cox_fit_test.cpp OffsetAndScaledPredictorsKeepTheirDigits, cox_regression_run_test.cpp
# CalendarYearsInAnyUnits): Rscript cox_offset_reference.R.
# SPDX-License-Identifier: GPL-3.0-or-later
library(survival)
num <- function(x) paste(sprintf("%.17g", x), collapse = ", ")
ctl <- coxph.control(eps = 1e-14, iter.max = 100)
fit <- function(name, f) cat(name, "b", num(coef(f)), "se", num(sqrt(diag(vcov(f)))),
                             "loglik", num(f$loglik), "LR", num(2 * diff(f$loglik)), "\n")
i <- 1:31
yr <- 1989 + i
ty <- 40 - i + (i * 7) %% 13
sy <- as.integer(i %% 4 != 0)
fit("years", coxph(Surv(ty, sy) ~ I(yr - 2005), ties = "breslow", control = ctl))
fit("years times 1e7", coxph(Surv(ty, sy) ~ I((yr - 2005) * 1e7), ties = "breslow", control = ctl))
fit("years times 1e-7", coxph(Surv(ty, sy) ~ I((yr - 2005) * 1e-7), ties = "breslow", control = ctl))
fit("years in seconds", coxph(Surv(ty, sy) ~ I(yr * 31557600), ties = "breslow", control = ctl))
j <- 1:21
xm <- 1e6 + (j - 1)
tm <- (j * 11) %% 23 + 1
sm <- as.integer(j %% 5 != 0)
fit("1e6 + 0..20", coxph(Surv(tm, sm) ~ I(xm - 1e6), ties = "breslow", control = ctl))
