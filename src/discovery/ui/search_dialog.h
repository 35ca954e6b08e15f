#pragma once
// "Broadcast Search": runs a SearchSession, shows the devices as they are found with the
// progress of their information queries, and ends by itself after the quiet period or on Stop.

#include <QDialog>

#include <memory>

#include "discovery/search_session.h"

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace ksw {

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // Clears the table at once; the search starts when the dialog is shown.
    SearchDialog(DeviceTable& table, const SearchOptions& options, PathPinner& pinner, QWidget* parent = nullptr);
    ~SearchDialog() override;

    QTreeWidget* list() const { return list_; }
    QString statusText() const;

public slots:
    // The Stop button and every other way of closing: the worker ends before the dialog.
    void reject() override;
    // Enter does not end a search.
    void accept() override {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onTick();
    void render();

    SearchSession session_;
    QTreeWidget* list_;
    QLabel* status_;
    QPushButton* stop_;
    QTimer* timer_;
    bool started_ = false;
};

}  // namespace ksw
