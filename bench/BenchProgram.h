#pragma once
// What the benchmarks of the program's windows share: prompts nobody answers, and a keystroke
// in a search window's box.

#include "controls/DbGrid.h"
#include "controls/Prompt.h"

#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <functional>

namespace bench {

// Messages are counted, never shown; questions are answered No (closing drops what was typed).
class SilentPrompts : public ui::PromptService {
public:
    int shown = 0;
    void message(QWidget*, const QString&, const QString&, ui::Icon) override { ++shown; }
    ui::Answer question(QWidget*, const QString&, const QString&) override { return ui::Answer::No; }
    ui::Answer questionWithCancel(QWidget*, const QString&, const QString&) override { return ui::Answer::No; }
};

// Types alternately two prefixes into the box named `box` of a shown search window, so every
// iteration changes the list, and paints the rows the grid shows.
template <typename Form>
void typeAlternately(benchmark::State& state, Form& form, const char* box, const QString& a, const QString& b,
                     const std::function<void()>& beforeLoop = {})
{
    form.show();
    auto* edit = form.template findChild<QLineEdit*>(QLatin1String(box));
    edit->setText(a);
    if (beforeLoop)
        beforeLoop();
    bool flip = false;
    for (auto _ : state) {
        edit->setText(flip ? a : b);
        flip = !flip;
        form.dxDBGrid1->tableView()->viewport()->repaint();
    }
    state.counters["rows"] = form.list().recordCount();
}

} // namespace bench
