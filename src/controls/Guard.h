#pragma once

#include "Prompt.h"
#include "db/DbError.h"

#include <exception>

class QWidget;

namespace ui {

// Runs one user-interface handler: database failures are shown in the standard error box, the
// program's own refusals (already shown) end the action silently, and nothing crosses the
// event loop. Returns true when the handler ran to its end.
template <typename F>
bool guarded(QWidget* parent, F&& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const db::Abort&) {
    } catch (const db::DbError& e) {
        prompts().error(parent, errorText(e));
    } catch (const std::exception& e) {
        prompts().error(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        prompts().error(parent, QStringLiteral("Unexpected error"));
    }
    return false;
}

} // namespace ui
