#pragma once

#include "curve/CalibrationStats.h"
#include "engine/BandLayout.h"

/** Curve Quality: how smooth and moderate the gains are, 0 to 100. A flat curve scores 100,
    every band at +2 dB scores 88. */
float computeCurveQuality (const BandGains& gains) noexcept;

/** Calibration Confidence: how trustworthy the calibration behind the curve is, 0 to 100,
    from the stability of the commits, the consistency of revisits, the coverage of the bands,
    the size of fine-tune corrections and the largest correction of the working curve. A fresh
    curve with a flat working curve scores 47.5. */
float computeCalibrationConfidence (const CalibrationStats& stats, const BandGains& workingGains) noexcept;
