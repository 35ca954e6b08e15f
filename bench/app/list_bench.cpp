// The device list with 2000 records: a row refresh (rows rewritten, list repainted, selection
// handling) and a sort by each column (table sorted, refreshed, repainted), in milliseconds,
// with the bare table sort as the reference. The window must never take 100 ms for either.
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another. Usage: bench_app_list [N]

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/device_columns.h"
#include "app/ksw_list_view.h"
#include "common/format.h"
#include "common/net_text.h"

using namespace ksw;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

DeviceTable plant(int count) {
    DeviceTable table;
    for (int i = 0; i < count; ++i) {
        DeviceRecord r;
        r.modelId = 0x3508;
        setFieldText(r.modelName, i % 3 ? "KSW-508" : "LX6008-M-SC");
        r.ipAddr = toNetworkOrder(0x0A000000u + static_cast<uint32_t>((i * 7919) % 65536));
        for (int b = 0; b < 6; ++b) r.mac[b] = static_cast<uint8_t>((i * (b + 13)) >> (b % 3));
        r.flags = static_cast<uint8_t>(i % 4);
        setFieldText(r.serverName, formatString("unit-%05d", (i * 31) % count));
        setFieldText(r.location, formatString("hall %d", i % 17));
        table.append(r);
    }
    return table;
}

// The average of runs calls of work, in ms, and the slowest one.
template <typename Work>
std::pair<double, double> timeRuns(int runs, Work&& work) {
    double total = 0, worst = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work(i);
        const double ms = msSince(start);
        total += ms;
        worst = std::max(worst, ms);
    }
    return {total / runs, worst};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    DeviceTable table = plant(count);
    ListServices services;
    services.pinner = std::make_shared<NoPathPinner>();  // the records are made up: nothing is pinned
    KswListView list(table, services);
    list.resize(575, 800);
    list.show();
    list.rebuildRows();
    QApplication::processEvents();

    const auto refresh = timeRuns(20, [&](int) {
        list.refreshRows();
        list.viewport()->repaint();
    });
    std::printf("rows: %d\n", count);
    std::printf("row refresh + repaint: %.2f ms average, %.2f ms worst\n", refresh.first, refresh.second);

    double worstSort = 0;
    for (int column = 0; column < static_cast<int>(kListColumnCount); ++column) {
        const auto sort = timeRuns(6, [&](int) {
            list.sortTableBy(column);
            list.viewport()->repaint();
        });
        DeviceTable copy = table;
        const auto bare = timeRuns(6, [&](int run) { sortDeviceTable(copy, static_cast<size_t>(column), run % 2 == 0); });
        std::printf("sort by %-11s: %.2f ms average, %.2f ms worst (bare table sort %.2f ms, ratio %.2f)\n",
                    kListColumns[static_cast<size_t>(column)].header, sort.first, sort.second, bare.first,
                    bare.first > 0 ? sort.first / bare.first : 0.0);
        worstSort = std::max(worstSort, sort.second);
    }
    const bool responsive = refresh.second < 100 && worstSort < 100;
    std::printf("%s: nothing took 100 ms or more\n", responsive ? "ok" : "TOO SLOW");
    return responsive ? 0 : 1;
}
