# probit_reference.R: reference values of probit_computation_test.cpp, from R's glm with the
# fiducial limits (Finney, Probit Analysis, ch. 4.5) coded here, and a direct maximum
# likelihood fit for the natural response rate. Run: Rscript probit_reference.R
# SPDX-License-Identifier: GPL-3.0-or-later
options(digits = 12)

fiducial <- function(fit, x, scale, y0, cl, logdose) {
  # scale: 1 probit, 2 logit (the fit's scale is the half logit)
  a <- coef(fit)[1] / scale; b <- coef(fit)[2] / scale
  W <- fit$weights * scale^2               # n * w on the half-logit scale for logit
  S <- sum(W); mx <- sum(W * x) / S; Sxx <- sum(W * (x - mx)^2)
  chi2 <- sum(residuals(fit, "pearson")^2); df <- length(x) - 2
  m <- (y0 - a) / b
  out <- c(dose = if (logdose) 10^m else m)
  for (pass in 1:2) {
    V <- 1 / Sxx; q <- qnorm(cl + (1 - cl) / 2); Tvar <- 1 / S
    if (pass == 2) { V <- V * chi2 / df; q <- qt((1 - cl) / 2, df, lower.tail = FALSE);
                     Tvar <- chi2 / (df * S) }
    g <- q^2 * V / b^2; d <- m - mx
    centre <- m + g * d / (1 - g)
    half <- q / ((1 - g) * abs(b)) * sqrt((1 - g) * Tvar + d^2 * V)
    lim <- c(centre - half, centre + half); if (logdose) lim <- 10^lim
    out <- c(out, lim)
  }
  c(a = unname(a), b = unname(b), chi2 = chi2, Phet = pchisq(chi2, df, lower.tail = FALSE),
    seb = sqrt(1 / Sxx), sebhet = sqrt(chi2 / df / Sxx), S = S, Sxx = Sxx, out)
}

show <- function(label, v) { cat(label, "\n"); print(signif(v, 12)) }

# Bliss (1935) beetles and carbon disulphide: log10 dose, 100% in the last row.
x1 <- c(1.6907, 1.7242, 1.7552, 1.7842, 1.8113, 1.8369, 1.8610, 1.8839)
n1 <- c(59, 60, 62, 56, 63, 59, 62, 60); r1 <- c(6, 13, 18, 28, 52, 53, 61, 60)
for (link in c("probit", "logit")) {
  fit <- glm(cbind(r1, n1 - r1) ~ x1, family = binomial(link = link),
             control = glm.control(epsilon = 1e-15, maxit = 100))
  sc <- if (link == "probit") 1 else 2
  show(paste("bliss", link, "ED50"), fiducial(fit, x1, sc, 0, 0.95, FALSE))
  y90 <- if (link == "probit") qnorm(0.9) else 0.5 * log(0.9 / 0.1)
  show(paste("bliss", link, "ED90"), fiducial(fit, x1, sc, y90, 0.95, FALSE))
}

# Doses on the log scale, heterogeneous responses.
d2 <- c(2, 4, 8, 16, 32, 64); n2 <- rep(50, 6); r2 <- c(4, 12, 15, 33, 38, 48)
x2 <- log10(d2)
fit <- glm(cbind(r2, n2 - r2) ~ x2, family = binomial(link = "probit"),
           control = glm.control(epsilon = 1e-15, maxit = 100))
show("log probit ED50", fiducial(fit, x2, 1, 0, 0.90, TRUE))
show("log probit ED10", fiducial(fit, x2, 1, qnorm(0.1), 0.90, TRUE))

# Natural response: 30 controls with 3 responders; maximum likelihood of a, b and C.
d3 <- c(1, 2, 4, 8, 16); n3 <- c(40, 40, 40, 40, 40); r3 <- c(6, 9, 15, 27, 36)
x3 <- log10(d3)
nll <- function(t) {
  C <- t[3]; P <- C + (1 - C) * pnorm(t[1] + t[2] * x3)
  -(sum(dbinom(r3, n3, P, log = TRUE)) + dbinom(3, 30, C, log = TRUE))
}
opt <- optim(c(-1, 2, 0.1), nll, method = "BFGS", hessian = TRUE,
             control = list(reltol = 1e-16, maxit = 5000, parscale = c(1, 1, 0.1)))
# Standard errors from the expected (Fisher) information at the estimate, as scoring uses.
th <- opt$par; C <- th[3]; eta <- th[1] + th[2] * x3
P <- C + (1 - C) * pnorm(eta); dP <- cbind((1 - C) * dnorm(eta), (1 - C) * dnorm(eta) * x3,
                                           1 - pnorm(eta))
info <- t(dP) %*% diag(n3 / (P * (1 - P))) %*% dP
info[3, 3] <- info[3, 3] + 30 / (C * (1 - C))
se <- sqrt(diag(solve(info)))
show("natural a b C seb seC", c(opt$par, se[2], se[3]))

# Expected responders of the Bliss probit fit.
print(fitted(glm(cbind(r1, n1 - r1) ~ x1, family = binomial(link = "probit"),
                  control = glm.control(epsilon = 1e-15, maxit = 100))) * n1)

# The slope test: the normal z of glm(binomial) without heterogeneity, the t of
# glm(quasibinomial) on k - 2 df (dispersion chi2 / df) with it.
slope <- function(label, d, n, r) {
  x <- log10(d)
  for (family in list(binomial(link = "probit"), quasibinomial(link = "probit"))) {
    fit <- glm(cbind(r, n - r) ~ x, family = family,
               control = glm.control(epsilon = 1e-13, maxit = 100))
    show(paste("slope test", label, family$family), coef(summary(fit))[2, 3:4])
  }
  chi2 <- sum(residuals(fit, "pearson")^2)
  show(paste("slope test", label, "Phet"), pchisq(chi2, length(x) - 2, lower.tail = FALSE))
}
slope("steep", c(1, 2, 4, 8, 16), rep(40, 5), c(2, 8, 19, 31, 38))
slope("shallow", c(1, 2, 4, 8, 16), rep(40, 5), c(10, 12, 17, 18, 22))
slope("heterogeneous", c(1, 2, 4, 8, 16, 32), rep(40, 6), c(2, 14, 9, 30, 24, 39))
