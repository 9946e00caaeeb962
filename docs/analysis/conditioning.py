#!/usr/bin/env python3
"""How far the filter gains of the 24-bell chain must stray from the curve, and what spending
the centres' tolerance can buy back: the figures in the README's "The correction chain and its
exports". A model of the chain (the cookbook bells the equaliser runs, with their
bandwidth-matched Q), not the plug-in's code.

For each curve at 48 kHz it prints the largest filter gain beyond the curve's own range (dB):
- for the exact solve (every centre on its band value);
- for a first-difference roughness penalty on the filter gains, scaled to use the tolerance;
- for the best any solve can do with every centre within the tolerance: a linear programme on
  the linearised chain, minimising the excess itself, so a lower bound for every method.

Needs numpy and scipy (Debian: python3-numpy python3-scipy): /usr/bin/python3 conditioning.py
"""
import numpy as np
from scipy.optimize import linprog

RATE = 48000.0
CENTRES = 20.0 * 1000.0 ** (np.arange(24) / 23.0)
CENTRES[0], CENTRES[23] = 20.0, 20000.0


def bell_db(rate, centre, q, gain_db, frequency):
    w0 = 2 * np.pi * centre / rate
    a = 10 ** (gain_db / 40)
    alpha = np.sin(w0) / (2 * q)
    c = np.cos(w0)
    b_coefs = np.array([1 + alpha * a, -2 * c, 1 - alpha * a])
    a_coefs = np.array([1 + alpha / a, -2 * c, 1 - alpha / a])
    z = np.exp(-1j * 2 * np.pi * np.asarray(frequency) / rate)
    h = (b_coefs[0] + b_coefs[1] * z + b_coefs[2] * z * z) / (a_coefs[0] + a_coefs[1] * z + a_coefs[2] * z * z)
    return 20 * np.log10(np.abs(h))


def matched_q(rate, centre, q=1.2):
    w0 = 2 * np.pi * centre / rate
    return q * np.sin(w0) / w0


def chain_db(gains, frequency, rate=RATE):
    total = np.zeros_like(np.asarray(frequency, dtype=float))
    for m in range(24):
        if CENTRES[m] < rate / 2 and gains[m] != 0:
            total = total + bell_db(rate, CENTRES[m], matched_q(rate, CENTRES[m]), gains[m], frequency)
    return total


def jacobian(gains, step=1e-4):
    base = chain_db(gains, CENTRES)
    j = np.zeros((24, 24))
    for m in range(24):
        moved = gains.copy()
        moved[m] += step
        j[:, m] = (chain_db(moved, CENTRES) - base) / step
    return base, j


def exact(target):
    gains = np.zeros(24)
    for _ in range(30):
        response, j = jacobian(gains)
        delta = np.linalg.solve(j, target - response)
        gains += delta
        if np.max(np.abs(delta)) < 1e-9:
            break
    return gains


def excess(gains, target):
    return max(np.max(gains) - np.max(target), np.min(target) - np.min(gains))


def best_possible(target, tolerance):
    gains = exact(target)
    for _ in range(8):
        response, j = jacobian(gains)
        cost = np.zeros(25)
        cost[-1] = 1.0
        rows, bounds = [], []
        for k in range(24):
            row = np.zeros(25)
            row[:24] = j[k]
            rows += [row, -row]
            bounds += [tolerance - (response[k] - target[k]), tolerance + (response[k] - target[k])]
        for m in range(24):
            above = np.zeros(25)
            above[m], above[-1] = 1.0, -1.0
            below = np.zeros(25)
            below[m], below[-1] = -1.0, -1.0
            rows += [above, below]
            bounds += [np.max(target) - gains[m], gains[m] - np.min(target)]
        result = linprog(cost, A_ub=np.array(rows), b_ub=np.array(bounds), bounds=[(None, None)] * 25)
        gains = gains + result.x[:24]
    return result.x[-1]


def penalised(target, tolerance, weight=1e2):
    exact_gains = exact(target)
    _, j = jacobian(exact_gains)
    d = np.diff(np.eye(24), axis=0)
    step = -np.linalg.solve(d.T @ d + weight * j.T @ j, d.T @ d) @ exact_gains
    scale = min(1.0, tolerance / np.max(np.abs(j @ step)))
    return excess(exact_gains + scale * step, target)


def curve(values):
    target = np.zeros(24)
    for band, value in values.items():
        target[band] = value
    return target


CURVES = {
    "one band +2 dB": curve({20: 2}),
    "one band +4 dB": curve({20: 4}),
    "top bands -2, -1, -2, +2, -1, +1, +2 dB": curve({17: -2, 18: -1, 19: -2, 20: 2, 21: -1, 22: 1, 23: 2}),
    "measured-style test curve": np.array([3.0, 2.8, 2.4, 1.9, 1.4, 0.9, 0.5, 0.2, 0.0, -0.2, -0.3, -0.2, 0.0, 0.4, 1.0, 0.6, -0.8, -2.1, -1.0, 1.2, 3.5, -0.5, -3.0, 1.0]),
    "headphone-like correction": np.array([4, 4, 4, 3.5, 3, 2, 1, 0, 0, 0, 0, 0, 0, -1, -2, -3, -4, -3, -1, 1, 3, 4, 2, 0.0]),
}

if __name__ == "__main__":
    for name, target in CURVES.items():
        line = f"{name:42s} exact {excess(exact(target), target):6.2f}"
        for tolerance in (0.05, 0.1):
            line += f" | {tolerance} dB: penalty {penalised(target, tolerance):5.2f}, best {best_possible(target, tolerance):5.2f}"
        print(line)
    for height in (1.8, 2.0):
        target = curve({20: height})
        print(f"one band {height} dB: best at 0.1 dB {best_possible(target, 0.1):.2f}")
