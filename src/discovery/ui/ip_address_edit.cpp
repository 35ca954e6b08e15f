/*
 * Backs the IPv4 address field: a validator limits typing to digits and dots, and the text is
 * converted to and from a 32-bit address.
 */
#include "discovery/ui/ip_address_edit.h"

#include <QValidator>

#include "common/net_text.h"

namespace ksw {

namespace {

// Accepts up to four dot-separated octets of at most three digits while typing; values above
// 255 are refused, as the address control does.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Every part may be empty, so "", "10." and "192..1" are all Acceptable while typing. Input is
    // refused only for more than four parts, a part longer than three characters, a non-digit, or
    // a value above 255.
    State validate(QString& input, int&) const override {
        const QStringList parts = input.split('.');
        if (parts.size() > 4) return Invalid;
        for (const QString& part : parts) {
            if (part.size() > 3) return Invalid;
            for (QChar c : part)
                if (!c.isDigit()) return Invalid;
            if (!part.isEmpty() && part.toInt() > 255) return Invalid;
        }
        return Acceptable;
    }
};

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new OctetValidator(this));
    setMaxLength(15);
}

uint32_t addressFieldValue(const QString& text) {
    const QStringList parts = text.split('.');
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Missing octets count as 0 and parts beyond the fourth are ignored. For "10.1", the value
        // becomes 0x0A, then 0x0A01, then 0x0A0100, then 0x0A010000.
        const uint32_t octet = i < parts.size() ? static_cast<uint32_t>(parts[i].toInt()) & 0xFF : 0;
        value = (value << 8) | octet;
    }
    return value;
}

uint32_t IpAddressEdit::address() const { return toNetworkOrder(addressFieldValue(text())); }

void IpAddressEdit::setAddress(uint32_t networkOrder) { setText(QString::fromStdString(formatIp(networkOrder))); }

}  // namespace ksw
