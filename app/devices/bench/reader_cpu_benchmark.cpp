// CPU time of the four device reader threads, each driver reading a simulated device (tools/simdevice,
// run as child processes so that only the readers count) at 115200 baud with the line kept busy. The
// process's CPU time over the measured seconds is the readers' (the main thread only polls, as the
// view's 500 ms tick does). Counters: reader CPU milliseconds per second, records polled per second.
#include <benchmark/benchmark.h>

#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/tru_pulse.h"
#include "platform/files/device_root.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

pid_t StartDevice(const std::string& kind, const std::string& link, const std::string& rate) {
    const std::string program = VELTRA_SIMDEVICE;
    std::vector<std::string> args = {program, "--kind", kind, "--baud", "115200", "--rate", rate, "--link", link};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

void BM_FourReadersAt115200(benchmark::State& state) {
    char pattern[] = "/tmp/veltra-reader-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    std::filesystem::create_directories(root + "/Devices");
    files::SetDeviceRoot(root);
    // Readings a second that keep a 115200 baud line (11,520 bytes a second) about full.
    const char* devices[][3] = {
        {"trupulse", "COM4", "250"}, {"marker", "COM5", "120"}, {"rd8000", "COM6", "160"}, {"vlocpro", "COM7", "300"}};
    std::vector<pid_t> children;
    for (const auto& d : devices)
        children.push_back(StartDevice(d[0], root + "/Devices/" + d[1], d[2]));
    for (const auto& d : devices)
        for (int i = 0; i < 100 && !std::filesystem::is_symlink(root + "/Devices/" + d[1]); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));

    TruPulse rangefinder;
    MarkerLocator marker;
    CLocatorRD8000 rd8000;
    CLocatorVLocPro vlocPro;
    const bool opened = rangefinder.Open(L"COM4:", 5) && marker.Open(L"COM5:", 5) && rd8000.Open(L"COM6:", 5) &&
                        vlocPro.Open(L"COM7:", 5);
    if (!opened)
        state.SkipWithError("a simulated device did not open");
    double cpu = 0, seconds = 0;
    long records = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (int tick = 0; tick < 10; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            TruPulseData shot;
            LocatorData reading;
            records += rangefinder.GetLatestData(shot) + marker.GetLatestData(reading) + rd8000.GetLatestData(reading) +
                       vlocPro.GetLatestData(reading);
        }
        cpu += ProcessCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["reader_cpu_ms_per_s"] = seconds > 0 ? cpu * 1000 / seconds : 0;
    state.counters["polls_with_a_record"] = static_cast<double>(records);
    rangefinder.Close();
    marker.Close();
    rd8000.Close();
    vlocPro.Close();
    for (pid_t pid : children)
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    std::filesystem::remove_all(root);
}

BENCHMARK(BM_FourReadersAt115200)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
