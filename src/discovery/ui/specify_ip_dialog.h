#pragma once
// "Search Server with IP Address": asks for the one address to search for.

#include <QDialog>

#include <cstdint>

namespace ksw {

class IpAddressEdit;

class SpecifyIpDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpecifyIpDialog(QWidget* parent = nullptr);

    // The entered address, first octet in the most significant byte (0 for an empty field).
    uint32_t address() const { return address_; }
    IpAddressEdit* field() const { return field_; }

public slots:
    void accept() override;

private:
    IpAddressEdit* field_;
    uint32_t address_ = 0;
};

}  // namespace ksw
