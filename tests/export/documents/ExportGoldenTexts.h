/*
 * Holds the byte-exact reference output that the hand-copy export tests compare whole documents
 * against. The tests also cut these texts up: everything from "CURVE: " onwards is the body
 * expected under an ear's heading, and what precedes it is the shared header, so that marker must
 * occur once and in the same place in each text. The blank line that ends each text matters too,
 * because in a per-ear document the right ear's heading follows the left body directly. The
 * 24-band text doubles as the expected result for export types outside the known range. Its gains
 * are filter settings, not curve values: band 17 is set to 3.1 dB although its prepared gain is
 * 6.0 dB, as the bells at 2.3 and 4.9 dB beside it add the rest.
 */
#pragma once

/* The expected export documents for the worked curve of ExportTextFormatsTest, written out from
   the format rules and checked by hand (the prepared gains, one decimal, are listed there with
   how each comes about). The 24-band document lists filter gains instead, solved so that 24
   bells at Q 1.41 realise those prepared gains at the centres; the test checks that they do. Raw literals, so every space and blank line is as the user gets it. */

inline const char* const golden24BandDocument = R"GOLDEN(EQ EXPORT (24-Band)
Export Smoothing: Medium
Midrange Compensation: On

Instructions:
- Copy these values into your EQ.
- If your EQ can't match exactly, prefer matching the largest peaks/dips first.

CURVE: Studio Cans

24-BAND EQ (1:1 Mapping)
========================

These are 24 filters, one per band, for the prepared curve: your calibration curve with
Medium smoothing, limited to +/-6 dB, plus the midrange compensation (+2 dB at 2 kHz).
Use this for parametric EQs that support 24+ bands.
Each gain is the filter's own setting: neighbouring bands overlap, and with all 24 set
as listed (at 48 kHz) the response at every band frequency is the prepared curve's,
within 0.5 dB (each gain is rounded to 0.1 dB).

Band 1:
    Frequency: 20 Hz
    Gain: 2.4 dB
    Q: 1.41

Band 2:
    Frequency: 27 Hz
    Gain: 0.6 dB
    Q: 1.41

Band 3:
    Frequency: 36 Hz
    Gain: 0.7 dB
    Q: 1.41

Band 4:
    Frequency: 49 Hz
    Gain: -1.0 dB
    Q: 1.41

Band 5:
    Frequency: 66 Hz
    Gain: -1.0 dB
    Q: 1.41

Band 6:
    Frequency: 90 Hz
    Gain: -1.5 dB
    Q: 1.41

Band 7:
    Frequency: 121 Hz
    Gain: 3.2 dB
    Q: 1.41

Band 8:
    Frequency: 164 Hz
    Gain: 5.1 dB
    Q: 1.41

Band 9:
    Frequency: 221 Hz
    Gain: -3.9 dB
    Q: 1.41

Band 10:
    Frequency: 298 Hz
    Gain: 4.5 dB
    Q: 1.41

Band 11:
    Frequency: 403 Hz
    Gain: -5.7 dB
    Q: 1.41

Band 12:
    Frequency: 544 Hz
    Gain: 4.0 dB
    Q: 1.41

Band 13:
    Frequency: 735 Hz
    Gain: -0.9 dB
    Q: 1.41

Band 14:
    Frequency: 992 Hz
    Gain: -1.7 dB
    Q: 1.41

Band 15:
    Frequency: 1340 Hz
    Gain: 0.1 dB
    Q: 1.41

Band 16:
    Frequency: 1809 Hz
    Gain: 2.3 dB
    Q: 1.41

Band 17:
    Frequency: 2443 Hz
    Gain: 3.1 dB
    Q: 1.41

Band 18:
    Frequency: 3299 Hz
    Gain: 4.9 dB
    Q: 1.41

Band 19:
    Frequency: 4455 Hz
    Gain: -1.9 dB
    Q: 1.41

Band 20:
    Frequency: 6016 Hz
    Gain: -4.1 dB
    Q: 1.41

Band 21:
    Frequency: 8123 Hz
    Gain: -2.4 dB
    Q: 1.41

Band 22:
    Frequency: 10969 Hz
    Gain: -3.2 dB
    Q: 1.41

Band 23:
    Frequency: 14811 Hz
    Gain: -3.9 dB
    Q: 1.41

Band 24:
    Frequency: 20000 Hz
    Gain: -0.1 dB
    Q: 1.41

)GOLDEN";

/* Unlike the 24-band gains, these are averages of the prepared gains near each frequency, with no
   allowance for overlapping bells. At 2000 Hz, band 16 gives (-2 + 4.5 + 5) / 3 + 1.913 = 4.41 and
   band 17 is held at 6.0, so the mean is 5.21 and prints as 5.2. The gain lines start at the
   margin here, and no Q is printed. */
inline const char* const golden10BandDocument = R"GOLDEN(EQ EXPORT (10 Band)
Export Smoothing: Medium
Midrange Compensation: On

Instructions:
- Copy these values into your EQ.
- If your EQ can't match exactly, prefer matching the largest peaks/dips first.

CURVE: Studio Cans

10-BAND GRAPHIC EQ APPROXIMATION
=================================

Frequency: 31 Hz
Gain: 1.6 dB

Frequency: 62 Hz
Gain: -0.7 dB

Frequency: 125 Hz
Gain: 3.3 dB

Frequency: 250 Hz
Gain: 1.2 dB

Frequency: 500 Hz
Gain: -0.2 dB

Frequency: 1000 Hz
Gain: 0.3 dB

Frequency: 2000 Hz
Gain: 5.2 dB

Frequency: 4000 Hz
Gain: 1.7 dB

Frequency: 8000 Hz
Gain: -5.9 dB

Frequency: 16000 Hz
Gain: -3.0 dB

)GOLDEN";

/* The Q values stay at 0.7 whatever band-noise width is chosen; a test exports with the
   third-octave width and expects this same text. Q has one decimal here but two in the parametric
   text, so the lines are not interchangeable. */
inline const char* const golden5BandDocument = R"GOLDEN(EQ EXPORT (5 Band)
Export Smoothing: Medium
Midrange Compensation: On

Instructions:
- Copy these values into your EQ.
- If your EQ can't match exactly, prefer matching the largest peaks/dips first.

CURVE: Studio Cans

5-BAND STOCK DAW EQ APPROXIMATION
=================================

Band: Sub-bass
Type: LowShelf
Frequency: 40 Hz
Gain: 0.8 dB
Q: 0.7

Band: Bass
Type: Bell
Frequency: 141 Hz
Gain: 3.0 dB
Q: 0.7

Band: Low-mids
Type: Bell
Frequency: 447 Hz
Gain: 0.1 dB
Q: 0.7

Band: High-mids
Type: Bell
Frequency: 1549 Hz
Gain: 2.8 dB
Q: 0.7

Band: Treble
Type: HighShelf
Frequency: 7746 Hz
Gain: -3.6 dB
Q: 0.7

)GOLDEN";

/* Gains cannot be carried over from the 10-band text even where the frequencies agree: 2000 Hz is
   4.1 dB here and 5.2 dB there, while 8000 Hz happens to be -5.9 dB in both. The Q values are
   fixed per filter, 0.70 for the shelves and 1.00 for the bells, and do not follow the band-noise
   width. */
inline const char* const goldenParametricDocument = R"GOLDEN(EQ EXPORT (Parametric)
Export Smoothing: Medium
Midrange Compensation: On

Instructions:
- Copy these values into your EQ.
- If your EQ can't match exactly, prefer matching the largest peaks/dips first.

CURVE: Studio Cans

PARAMETRIC EQ VERSION (8 filters)
=================================

Filter 1:
    Type: LowShelf
    Frequency: 80 Hz
    Gain: 0.8 dB
    Q: 0.70

Filter 2:
    Type: Bell
    Frequency: 200 Hz
    Gain: 2.4 dB
    Q: 1.00

Filter 3:
    Type: Bell
    Frequency: 500 Hz
    Gain: -0.1 dB
    Q: 1.00

Filter 4:
    Type: Bell
    Frequency: 1000 Hz
    Gain: 0.2 dB
    Q: 1.00

Filter 5:
    Type: Bell
    Frequency: 2000 Hz
    Gain: 4.1 dB
    Q: 1.00

Filter 6:
    Type: Bell
    Frequency: 4000 Hz
    Gain: -0.4 dB
    Q: 1.00

Filter 7:
    Type: Bell
    Frequency: 8000 Hz
    Gain: -5.9 dB
    Q: 1.00

Filter 8:
    Type: HighShelf
    Frequency: 12000 Hz
    Gain: -4.7 dB
    Q: 0.70

)GOLDEN";
