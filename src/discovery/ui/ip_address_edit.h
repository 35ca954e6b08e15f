#pragma once
// An IPv4 address field: four decimal octets separated by dots. Missing or empty octets read
// as 0, so an empty field is 0.0.0.0.

#include <QLineEdit>

#include <cstdint>

namespace ksw {

class IpAddressEdit : public QLineEdit {
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // Network order, as the device record holds addresses.
    uint32_t address() const;
    void setAddress(uint32_t networkOrder);
};

// The value of an address field's text, first octet in the most significant byte.
uint32_t addressFieldValue(const QString& text);

}  // namespace ksw
