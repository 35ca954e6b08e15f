#pragma once
// The information view: draws the details of the record the device list has focused, with
// a monospaced 12-pixel font, and scrolls over them.

#include <QAbstractScrollArea>

#include "app/info_layout.h"

namespace ksw {

class KswInfoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit KswInfoView(const DeviceTable& table, QWidget* parent = nullptr);

    int shownIndex() const { return index_; }
    // What the view draws now (empty while no record is shown), in the view's own font.
    InfoLayout currentLayout() const;
    QFont infoFont() const { return font_; }

public slots:
    // The list's focused record (a table index), or -1: nothing is drawn.
    void showRecord(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const DeviceRecord* shownRecord() const;
    void updateScrollRange();

    const DeviceTable& table_;
    int index_ = -1;
    QFont font_;
    QSize extent_{100, 100};
};

}  // namespace ksw
