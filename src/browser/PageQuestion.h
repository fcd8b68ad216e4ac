#pragma once

#include <optional>

class QDialog;
class QWidget;

// A page's question (a script dialog, the leave-page question, opening another program) as a
// question of its own tab rather than of the whole program. The answer is awaited in a loop of
// its own, and while such a loop runs the engine holds up the work of every page: so a question
// is only asked while its page is in sight, and stops waiting the moment the page leaves sight
// (another tab comes to the front, the window is minimised). The rest of the program stays
// usable meanwhile, and closing the page's window ends the question.
namespace PageQuestion {

// The dialog's result, QDialog::Rejected when the page's window closed, or std::nullopt when
// the page was out of sight or left it before an answer.
std::optional<int> ask(QDialog &dialog, QWidget *view);

} // namespace PageQuestion
