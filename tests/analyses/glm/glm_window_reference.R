# Reference figures of the logistic and Poisson reports (glm_window_test.cpp), computed once
# with R's glm and printed to the decimals the reports show: Rscript glm_window_reference.R
# The Hosmer-Lemeshow grouping is done by hand: subjects sorted by fitted proportion, ten
# groups of N/10 subjects, df = non-empty groups - 2.
# SPDX-License-Identifier: GPL-3.0-or-later
f6 <- function(x) sprintf("%.6f", x)
ctl <- glm.control(epsilon = 1e-14, maxit = 200)
z <- qnorm(0.975)

cat("== logistic, individual 0/1 data\n")
set.seed(33)
n <- 20
x1 <- round(rnorm(n, 1, 0.8), 2)
x2 <- round(runif(n, 20, 60), 1)
y <- rbinom(n, 1, plogis(-2 + 1.2 * x1 + 0.03 * x2))
f <- glm(y ~ x1 + x2, family = binomial, control = ctl)
s <- summary(f)$coefficients
print(cbind(f6(s[, 1]), f6(s[, 3]), sprintf("%.4f", s[, 4])))
cat("deviance", f6(deviance(f)), "df", f$df.residual, "P", sprintf("%.4f", pchisq(deviance(f), f$df.residual, lower.tail = FALSE)), "\n")
lr <- f$null.deviance - deviance(f)
cat("LR", f6(lr), "P", sprintf("%.4f", pchisq(lr, 2, lower.tail = FALSE)), "\n")
cat("logLik", f6(logLik(f)), "AIC", f6(AIC(f)), "SC", f6(BIC(f)), "\n")
cat("McFadden R2", f6(1 - logLik(f) / logLik(glm(y ~ 1, family = binomial))), "\n")
pr <- residuals(f, type = "pearson")
cat("Pearson X2", f6(sum(pr^2)), "P", sprintf("%.4f", pchisq(sum(pr^2), 17, lower.tail = FALSE)), "\n")
pi <- fitted(f)
o <- order(pi)
grp <- rep(1:10, each = 2)
O <- tapply(y[o], grp, sum); E <- tapply(pi[o], grp, sum); N <- tapply(rep(1, n), grp, sum)
hl <- sum((O - E)^2 / (N * (E / N) * (1 - E / N)))
cat("HL", f6(hl), "df 8 P", sprintf("%.4f", pchisq(hl, 8, lower.tail = FALSE)), "\n")
cat("odds", f6(exp(coef(f))), "\n")
cat("lower", f6(exp(coef(f) - z * s[, 2])), "\nupper", f6(exp(coef(f) + z * s[, 2])), "\n")
h <- hatvalues(f)
d <- residuals(f, type = "deviance")
cat("row 6: p", f6(pi[6]), "dev", f6(d[6]), "pearson", f6(pr[6]), "lev", f6(h[6]),
    "spr", f6(pr[6] / sqrt(1 - h[6])), "dbeta", f6(pr[6]^2 * h[6] / (1 - h[6])),
    "sdbeta", f6(pr[6]^2 * h[6] / (1 - h[6])^2), "ddev", f6(d[6]^2 + pr[6]^2 * h[6] / (1 - h[6])),
    "dchi", f6(pr[6]^2 / (1 - h[6])), "\n")
cat("vcov", f6(vcov(f)[upper.tri(vcov(f), diag = TRUE)]), "\n")
cut <- pi >= 0.5
cat("tp", sum(cut & y == 1), "fp", sum(cut & y == 0), "fn", sum(!cut & y == 1), "tn", sum(!cut & y == 0), "\n")
nd <- data.frame(x1 = mean(x1), x2 = mean(x2))
p <- predict(f, nd, se.fit = TRUE)
cat("predict at means", mean(x1), mean(x2), f6(plogis(p$fit)), f6(plogis(p$fit - z * p$se.fit)), f6(plogis(p$fit + z * p$se.fit)), "\n")
nd <- data.frame(x1 = 2, x2 = 30)
p <- predict(f, nd, se.fit = TRUE)
cat("predict at 2, 30", f6(plogis(p$fit)), f6(plogis(p$fit - z * p$se.fit)), f6(plogis(p$fit + z * p$se.fit)), "\n")

cat("== Poisson with exposure\n")
set.seed(7)
m <- 14
t <- round(runif(m, 50, 400), 1)
x <- round(runif(m, 0, 3), 2)
g <- rep(c(0, 1), 7)
ev <- rpois(m, t / 100 * exp(-0.5 + 0.4 * x + 0.6 * g))
cat("t <-", deparse(t), "\nx <-", deparse(x), "\ng <-", deparse(g), "\nev <-", deparse(ev), "\n")
fp <- glm(ev ~ x + g + offset(log(t)), family = poisson, control = ctl)
s <- summary(fp)$coefficients
print(cbind(f6(s[, 1]), f6(s[, 3]), sprintf("%.4f", s[, 4])))
cat("deviance", f6(deviance(fp)), "df", fp$df.residual, "null", f6(fp$null.deviance), "LR", f6(fp$null.deviance - deviance(fp)), "\n")
cat("logLik", f6(logLik(fp)), "AIC", f6(AIC(fp)), "SC", f6(BIC(fp)), "\n")
X2 <- sum(residuals(fp, type = "pearson")^2)
sc <- X2 / (m - 3)
cat("X2", f6(X2), "scale", f6(sc), "scaled se", f6(s[, 2] * sqrt(sc)), "\n")
cat("IRR", f6(exp(coef(fp))), "\nlower", f6(exp(coef(fp) - z * s[, 2])), "\nupper", f6(exp(coef(fp) + z * s[, 2])), "\n")
cat("x IRR within g = 1", f6(exp(coef(fp)[2]) * exp(coef(fp)[3])), "within g = 0", f6(exp(coef(fp)[2]) / exp(coef(fp)[3])), "\n")
vp <- vcov(fp)
for (sg in c(1, -1)) {
  e <- coef(fp)[2] + sg * coef(fp)[3]; se <- sqrt(vp[2, 2] + vp[3, 3] + 2 * sg * vp[2, 3])
  cat("x with g", if (sg > 0) "= 1" else "= 0", "limits", f6(exp(e - z * se)), f6(exp(e + z * se)), "\n")
}
mu <- fitted(fp); hp <- hatvalues(fp); rp <- residuals(fp, type = "pearson")
cat("row 3: mu", f6(mu[3]), "ft", f6(sqrt(ev[3]) + sqrt(ev[3] + 1) - sqrt(4 * mu[3] + 1)),
    "dev", f6(residuals(fp)[3]), "pearson", f6(rp[3]), "lev", f6(hp[3]), "spr", f6(rp[3] / sqrt(1 - hp[3])), "\n")
f0 <- glm(ev ~ 1 + offset(log(t)), family = poisson, control = ctl)
cat("Poisson R2 likelihood", f6(1 - logLik(fp) / logLik(f0)), "\n")

cat("== Koopman score limits of the likelihood ratios (the secant search, coded here)\n")
root <- function(theta, A, B, C) {
  d <- sqrt(B^2 - 4 * A * C); r1 <- (d - B) / (2 * A); r2 <- (-B - d) / (2 * A)
  ins <- function(v) v >= 0 && v <= 1
  if (!ins(r1)) return(r2)
  if (!ins(r2)) return(r1)
  if (ins(theta * r1)) r1 else r2
}
score <- function(theta, N2, N1, X2, X1) {
  p2 <- root(theta, (N1 + N2) * theta, -((X2 + N1) * theta + X1 + N2), X1 + X2)
  p1 <- theta * p2
  (X1 - N1 * p1) / (1 - p1) * sqrt((1 - p2) / (p2 * N2) + (1 - p1) / (p1 * N1))
}
limit <- function(start, t, N2, N1, X2, X1) {
  a <- c(start, score(start, N2, N1, X2, X1)); b <- c(0.9 * start, score(0.9 * start, N2, N1, X2, X1))
  if (abs(z - abs(a[2])) < abs(z - abs(b[2]))) { best <- a; other <- b } else { best <- b; other <- a }
  prev <- -1; count <- 0
  repeat {
    count <- count + 1
    th <- exp(log(other[1]) + (t - other[2]) / (best[2] - other[2]) * log(best[1] / other[1]))
    nw <- c(th, score(th, N2, N1, X2, X1))
    if (abs(t - best[2]) < abs(t - nw[2])) other <- nw else { other <- best; best <- nw }
    d <- abs(t - best[2])
    if (count > 5000 || (d == prev && d < 0.001) || d < 1e-8) break
    prev <- d
  }
  th
}
koopman <- function(X2, X1, N2, N1) {
  if (N2 == X2) N2 <- N2 + 0.5
  if (N1 == X1) N1 <- N1 + 0.5
  R0 <- exp(log((X1 + 0.5) / (N1 + 0.5)) - log((X2 + 0.5) / (N2 + 0.5)))
  V <- 1 / (X1 + 0.5) + 1 / (X2 + 0.5) - 1 / (N2 + 0.5) - 1 / (N1 + 0.5)
  c(limit(R0 * exp(-z * sqrt(V)), z, N2, N1, X2, X1), limit(R0 * exp(z * sqrt(V)), -z, N2, N1, X2, X1))
}
cat("LR+ (tp 6 fp 3 fn 4 tn 7)", f6(koopman(3, 6, 10, 10)), "LR-", f6(koopman(7, 4, 10, 10)), "\n")

cat("== grouped logistic, saturated (3 rows, 3 parameters)\n")
tot <- c(10, 12, 15); r <- c(3, 6, 11); u <- c(0.5, 1.5, 2.5); v <- c(1.2, 0.7, 2.9)
fs <- glm(cbind(r, tot - r) ~ u + v, family = binomial, control = ctl)
cat("coef", f6(coef(fs)), "fitted p", f6(fitted(fs)), "df", fs$df.residual, "\n")

cat("== ROC curve of the logistic model over 100 cut-offs, by hand\n")
pts <- matrix(0, 100, 2); best <- 0; cmax <- 0; cc <- 0
for (i in 1:100) {
  cc <- cc + 0.01
  cut <- pi >= cc
  tp <- sum(cut & y == 1); fp <- sum(cut & y == 0); fn <- sum(!cut & y == 1); tn <- sum(!cut & y == 0)
  if (tp + fn < 1 || tn + fp < 1) next
  se <- tp / (tp + fn); sp <- tn / (tn + fp)
  pts[i, ] <- c(1 - sp, se)
  if (se + sp > best) { best <- se + sp; cmax <- cc }
}
xs <- c(1, pts[, 1], 0); ys <- c(1, pts[, 2], 0)
area <- sum((xs[-length(xs)] - xs[-1]) * (ys[-length(ys)] + ys[-1]) / 2)
cat("cmax", sprintf("%.3f", cmax), "area", f6(area), "\n")

cat("== Poisson without intercept\n")
fn0 <- glm(ev ~ 0 + x + g + offset(log(t)), family = poisson, control = ctl)
fn0 <- glm(ev ~ 0 + x + g, family = poisson, control = ctl)
s <- summary(fn0)$coefficients
print(cbind(f6(s[, 1]), f6(s[, 3]), sprintf("%.4f", s[, 4])))
cat("deviance", f6(deviance(fn0)), "df", fn0$df.residual, "\n")

cat("== grouped logistic with prior weights\n")
gn <- c(12, 15, 9, 20, 11, 14); gr <- c(2, 5, 4, 11, 7, 11); gw <- c(1, 2, 0.5, 1, 1.5, 1)
gx <- c(0.3, 0.9, 1.4, 2.2, 2.9, 3.6)
fw <- glm(cbind(gr, gn - gr) ~ gx, family = binomial, weights = gw, control = ctl)
s <- summary(fw)$coefficients
print(cbind(f6(s[, 1]), f6(s[, 3]), sprintf("%.4f", s[, 4])))
cat("deviance", f6(deviance(fw)), "df", fw$df.residual, "null", f6(fw$null.deviance), "\n")
fu <- glm(cbind(gr, gn - gr) ~ gx, family = binomial, control = ctl)
cat("unweighted deviance", f6(deviance(fu)), "coef", f6(coef(fu)), "\n")

cat("== headlines and classification area: PimaIndiansDiabetes2 and polyps\n")
library(mlbench); library(HSAUR3); library(pROC)
data(PimaIndiansDiabetes2)
d <- PimaIndiansDiabetes2
pima <- data.frame(diabetes = as.integer(d$diabetes == "pos"), glucose = d$glucose,
                   pressure = d$pressure, mass = d$mass, pedigree = d$pedigree, age = d$age)
f <- glm(diabetes ~ glucose + pressure + mass + pedigree + age, binomial, pima, control = ctl)
cat("deviance", f6(deviance(f)), "df", f$df.residual, "P", sprintf("%.4f", pchisq(deviance(f), f$df.residual, lower.tail = FALSE)), "\n")
cat("null", f6(f$null.deviance), "LR", f6(f$null.deviance - deviance(f)), "\n")
cat("auc", sprintf("%.7f", auc(f$y, fitted(f), quiet = TRUE)), "\n")
data(polyps)
pol <- data.frame(number = polyps$number, treat = as.integer(polyps$treat == "drug"), age = polyps$age)
g <- glm(number ~ treat + age, poisson, pol, control = ctl)
cat("deviance", f6(deviance(g)), "df", g$df.residual, "null", f6(g$null.deviance), "LR", f6(g$null.deviance - deviance(g)), "\n")
p <- c(0.4012, 0.4031, 0.4031, 0.4047, 0.4055, 0.4062, 0.4068, 0.4071, 0.4083, 0.4090, 0.4094, 0.4099)
y <- c(0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0)
cat("auc of close proportions", sprintf("%.15f", auc(y, p, quiet = TRUE, direction = "<")),
    sprintf("%.15f", auc(c(y, 1, 1, 0, 0, 0), c(p, rep(0.4062, 5)), quiet = TRUE, direction = "<")), "\n")
