#pragma once
// What a progress dialog shows and drives: one row per device with its MAC address and its
// progress word, and one button whose text the work decides. The batch runner and the
// password jobs implement it; the one progress dialog of the desktop program renders it from
// its 100 ms timer, and the command line polls it the same way.

#include <cstddef>
#include <string>

namespace ksw {

class ProgressSource {
public:
    virtual ~ProgressSource() = default;
    // The dialog has appeared: work that starts at once starts now.
    virtual void begin() = 0;
    // One timer tick; false once every row has ended.
    virtual bool tick() = 0;
    virtual size_t rowCount() const = 0;
    virtual std::string rowMacText(size_t row) const = 0;
    virtual std::string rowProgressText(size_t row) const = 0;
    virtual std::string buttonText() const = 0;
    virtual bool finished() const = 0;
    // The button, and every other way of closing: ends the work as the dialog's button does
    // and waits for its workers.
    virtual void end() = 0;
};

}  // namespace ksw
