#pragma once

#include "Prompt.h"
#include "db/DbError.h"

#include <exception>

class QWidget;

namespace ui {

// Runs one user-interface handler: failures the user is told about (database, file, picture,
// template) are shown in the standard error box, the program's own refusals (already shown) end
// the action silently, and nothing crosses the event loop. Returns true when the handler ran to
// its end.
template <typename F>
bool guarded(QWidget* parent, F&& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const db::Abort&) {
    } catch (const db::DbError& e) {
        prompts().error(parent, errorText(e));
    } catch (const db::UserError& e) {
        prompts().error(parent, e.message());
    } catch (const std::exception& e) {
        prompts().error(parent, QString::fromUtf8(e.what())); // our messages are UTF-8 throughout
    } catch (...) {
        prompts().error(parent, QStringLiteral("Unexpected error"));
    }
    return false;
}

} // namespace ui
