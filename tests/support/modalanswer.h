#pragma once

#include <functional>

class QWidget;

namespace ModalAnswer {

// Runs `answer` on the next application-modal widget once it is open, from inside its
// event loop. `answer` only acts and records (clicks, keys, reads); the checks belong
// after the call that opened the box has returned, so that a failing check can never
// leave a box open and hang the test. A box that `answer` left open is closed.
// If no modal widget opens within `timeoutMs`, nothing is answered.
void answerNext(std::function<void(QWidget *)> answer, int timeoutMs = 5000);

}
