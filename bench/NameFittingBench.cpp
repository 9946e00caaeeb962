// Fitting a curve name into the curve picker, for names of growing length: the cost should
// stay flat once the name no longer fits (it grew with the square of the length when the
// cut removed one character at a time). The program's main initialises the framework.
#include "editor/library/CurvePickerButton.h"

#include <benchmark/benchmark.h>

static void curvePickerNameFitting (benchmark::State& state)
{
    const auto name = juce::String::repeatedString ("Studio Monitor ", (int) state.range (0) / 15 + 1).substring (0, (int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (fitCurvePickerName (name, 96.8f));
}

BENCHMARK (curvePickerNameFitting)->Arg (20)->Arg (2000)->Arg (50000)->Unit (benchmark::kMicrosecond);
