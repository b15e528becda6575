#pragma once

// One line of the benchmark table, tab-separated for bench/run.sh:
// figure, median, yardstick median, ratio, goal, verdict.
//
// Samples come in pairs, a figure's sample and the yardstick sample taken
// right before or after it. The ratio is the median of the pairs' ratios, so
// that noise which comes and goes during the run cancels within each pair.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

template <typename Combine>
double pairedMedian(const std::vector<double>& figure, const std::vector<double>& yardstick, Combine combine)
{
    std::vector<double> combined;
    for (std::size_t i = 0; i < figure.size() && i < yardstick.size(); ++i)
        combined.push_back(combine(figure[i], yardstick[i]));
    return median(combined);
}

// A start of a program: how long until its window was shown, and its peak
// memory; where the program marks it itself, the milliseconds from the entry
// of its main to its first frame.
struct StartRun {
    double milliseconds;
    double peakMiB;
    double inProcessMs = 0;
};

// The samples of two programs' start-ups, taken in pairs.
struct StartPairs {
    std::vector<double> panelTime, bareTime, panelMemory, bareMemory;
};

// One warm-up start of each, then `pairs` pairs, alternating which starts
// first; start(true) starts the panel, start(false) the yardstick.
template <typename Start>
StartPairs alternatingStarts(int pairs, Start start)
{
    start(true);
    start(false);
    StartPairs samples;
    for (int i = 0; i < pairs; ++i) {
        const bool panelFirst = i % 2 == 0;
        const StartRun first = start(panelFirst);
        const StartRun second = start(!panelFirst);
        const StartRun& panel = panelFirst ? first : second;
        const StartRun& bare = panelFirst ? second : first;
        samples.panelTime.push_back(panel.milliseconds);
        samples.bareTime.push_back(bare.milliseconds);
        samples.panelMemory.push_back(panel.peakMiB);
        samples.bareMemory.push_back(bare.peakMiB);
    }
    return samples;
}

// Rounds of starts of `count` programs, one start of each a round: one
// warm-up round, then `rounds` rounds, each beginning one program further on,
// so that every program starts in every place equally often. start(i)
// starts program i; the result holds each program's runs, round by round.
template <typename Start>
std::vector<std::vector<StartRun>> rotatingStarts(int rounds, int count, Start start)
{
    for (int i = 0; i < count; ++i)
        start(i);
    std::vector<std::vector<StartRun>> runs(count);
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < count; ++k) {
            const int program = (round + k) % count;
            runs[program].push_back(start(program));
        }
    }
    return runs;
}

// One field of every run.
inline std::vector<double> each(const std::vector<StartRun>& runs, double StartRun::*field)
{
    std::vector<double> values;
    for (const StartRun& run : runs)
        values.push_back(run.*field);
    return values;
}

// Met when the ratio is at most the goal. Without a goal the ratio is
// printed to be watched from change to change.
inline void printRatio(const std::string& figure, const std::vector<double>& samples,
                       const std::vector<double>& yardstick, std::optional<double> goal, const char* unit)
{
    const double ratio = pairedMedian(samples, yardstick, [](double f, double y) { return f / y; });
    char goalText[32] = "-";
    if (goal)
        std::snprintf(goalText, sizeof goalText, "<= %.2fx", *goal);
    const char* verdict = !goal ? "watch" : ratio <= *goal ? "met" : "MISSED";
    std::printf("%s\t%.1f %s\t%.1f %s\t%.3fx\t%s\t%s\n", figure.c_str(), median(samples), unit, median(yardstick), unit,
                ratio, goalText, verdict);
}

// Met when the figure exceeds its yardstick by at most the goal.
inline void printExcess(const std::string& figure, const std::vector<double>& samples,
                        const std::vector<double>& yardstick, double goal, const char* unit)
{
    const double excess = pairedMedian(samples, yardstick, [](double f, double y) { return f - y; });
    std::printf("%s\t%.2f %s\t%.2f %s\t%+.2f %s\t<= +%.1f %s\t%s\n", figure.c_str(), median(samples), unit,
                median(yardstick), unit, excess, unit, goal, unit, excess <= goal ? "met" : "MISSED");
}

// How much a figure exceeds its yardstick, with no goal: printed to be watched.
inline void printExcessWatched(const std::string& figure, const std::vector<double>& samples,
                               const std::vector<double>& yardstick, const char* unit)
{
    const double excess = pairedMedian(samples, yardstick, [](double f, double y) { return f - y; });
    std::printf("%s\t%.2f %s\t%.2f %s\t%+.2f %s\t-\twatch\n", figure.c_str(), median(samples), unit, median(yardstick),
                unit, excess, unit);
}

// A time with a bound of its own, no yardstick: met when the slowest of the
// samples is under the bound. The median is shown, the slowest in the ratio
// column's place.
inline void printUnder(const std::string& figure, const std::vector<double>& samples, double bound, const char* unit)
{
    const double slowest = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    std::printf("%s\t%.1f %s\t-\tslowest %.1f %s\t< %.0f %s\t%s\n", figure.c_str(), median(samples), unit, slowest,
                unit, bound, unit, slowest < bound ? "met" : "MISSED");
}

// A figure that has no goal, shown so that it can be watched.
inline void printWatched(const std::string& figure, double value, const char* unit)
{
    std::printf("%s\t%.1f %s\t-\t-\t-\twatch\n", figure.c_str(), value, unit);
}

}  // namespace bench
