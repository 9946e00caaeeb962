/*
 * Drives a NodeGesture directly against a fake editing backend that counts gestures and records
 * the selection and the noise. A hold starts with the first stepKey or with begin, changes the
 * band's value in the document while it lasts, and finishes through endKeyboard or end. Each
 * ending belongs to its own kind of hold.
 */
#include "editor/graph/NodeGesture.h"
#include "editor/graph/FakeBandEditing.h"

#include <gtest/gtest.h>

// A held node without the graph: the arrow-key hold, which the seam cases reach only through
// key events in a window, and how a key and a mouse hold keep out of each other's way.

namespace
{
struct NodeGestureTest : ::testing::Test
{
    // Must be declared before the gesture, which is constructed from its members.
    testutils::FakeBandEditing bands;
    NodeGesture gesture { bands.document, bands, bands.session };
};
} // namespace

TEST_F (NodeGestureTest, AnArrowHoldIsOneStepOnTheTenthDbGridHeldAtTheLimitAndEndsWithTheKeys)
{
    bands.preferences.prefMaxRecommendedCorrection = 0; // +-3 dB
    bands.document.setBandValue (7, 0.2f);
    bands.session.playReference();

    for (int step = 0; step < 3; ++step)
        EXPECT_TRUE (gesture.stepKey (7, 0.1f));

    EXPECT_FLOAT_EQ (bands.document.getBandValue (7), 0.5f);
    EXPECT_EQ (bands.selected, 7);
    EXPECT_EQ (bands.noiseMode, NoiseMode::band) << "the held band plays as under a held node";
    EXPECT_FLOAT_EQ (bands.noiseGains[7], 0.5f);

    // From 0.5 the steps give 1.5 and 2.5, then stop at 3.0; the remaining presses change nothing
    // but still belong to the same hold.
    for (int step = 0; step < 5; ++step)
        gesture.stepKey (7, 1.0f);

    EXPECT_FLOAT_EQ (bands.document.getBandValue (7), 3.0f);
    EXPECT_EQ (bands.gesturesBegun, 1) << "one undo step for the whole hold";
    EXPECT_EQ (bands.gesturesEnded, 0);

    gesture.endKeyboard();
    EXPECT_FALSE (gesture.isActive());
    EXPECT_EQ (bands.gesturesEnded, 1);
    EXPECT_TRUE (bands.document.getStatistics().bandCalibrated[7]);
    // The reference noise was playing before the hold, so releasing the keys brings it back
    // instead of silence.
    EXPECT_EQ (bands.noiseMode, NoiseMode::reference);

    gesture.endKeyboard();
    EXPECT_EQ (bands.gesturesEnded, 1) << "a second release of the keys ends nothing";
}

TEST_F (NodeGestureTest, AMouseHoldKeepsTheArrowKeysOffAndOutlivesTheirRelease)
{
    gesture.begin (4, false);
    gesture.moveTo (1.0f);

    // A refused step returns false and leaves both the held band and the requested one as they
    // were.
    EXPECT_FALSE (gesture.stepKey (9, 0.1f));
    EXPECT_EQ (gesture.getBand(), 4);
    EXPECT_EQ (bands.document.getBandValue (9), 0.0f);

    gesture.endKeyboard();
    EXPECT_TRUE (gesture.isActive()) << "the keys' release is not the mouse's";

    gesture.end();
    EXPECT_FLOAT_EQ (bands.document.getBandValue (4), 1.0f);
    EXPECT_EQ (bands.gesturesBegun, 1);
    EXPECT_EQ (bands.gesturesEnded, 1);
}
