#pragma once

// Proof that a benchmark's "repaint" painted: counts the paint events of the widgets
// it watches (a grid's viewport, a table view's) and fails the benchmark
// when the timed loop painted nothing.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <vector>

namespace ym::bench {

class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(const std::vector<QWidget *> &widgets)
    {
        for (QWidget *w : widgets)
            if (w)
                w->installEventFilter(this);
    }

    // Around the untimed parts of an iteration (with PauseTiming and ResumeTiming):
    // what they paint is not the benchmark's.
    void pause() { m_counting = false; }
    void resume() { m_counting = true; }
    int paints() const { return m_paints; }

    // After the timed loop: the paints per iteration as a counter, or the benchmark
    // marked failed when there were none.
    void report(benchmark::State &state) const
    {
        if (m_paints == 0) {
            state.SkipWithError("the repaint painted nothing (0 paint events)");
            return;
        }
        state.counters["paints"] =
            benchmark::Counter(double(m_paints), benchmark::Counter::kAvgIterations);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_counting && event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_paints = 0;
    bool m_counting = true;
};

} // namespace ym::bench
