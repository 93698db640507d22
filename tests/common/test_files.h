// Small file helpers for tests that run natively and under Wine alike.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A fresh, empty folder of its own (removed by remove_tree).
std::string make_temp_dir();
void remove_tree(const std::string& dir);
// dir + separator + name, with the platform's separator.
std::string join_path(const std::string& dir, const std::string& name);

bool write_file(const std::string& path, const Bytes& data);
Bytes read_file(const std::string& path);
bool file_exists(const std::string& path);

// The folder of fixtures made at build time by other tools (Python's zlib
// and bz2, the bzip2 program), from the environment variable FIXTURE_DIR.
std::string fixture_dir();
// A path handed in through the environment (Unix paths become Z:\... under Wine).
std::string env_path(const char* name);
Bytes fixture(const std::string& name);

Bytes text_bytes(const std::string& s);

#ifdef _WIN32
// PROCESS_INFORMATION of <windows.h>, which this header does not include:
// its macros (such as "far") would reach every test.
struct _PROCESS_INFORMATION;

// The file renames Windows will perform at the next start, as the registry
// holds them, every name followed by "|" (a deletion's empty target is "|").
std::string pending_renames();
// Forgets them, so that each test sees only its own.
void clear_pending_renames();
// Starts a command line (says why on standard error when it cannot).
bool start_process(std::string command, _PROCESS_INFORMATION& pi);
// Runs a command line and waits up to a minute: its exit code, -2000 when it
// could not start, -1000 when it did not end in time (it is then ended).
int run_process(std::string command);
// setup.exe in output_dir (default dir) from dir\manifest.json, made by the
// packbuild.exe and packsetup.exe named in the environment: packbuild's
// exit code.
int build_installer(const std::string& dir, const std::string& output_dir = "");
#endif
void put_u32(Bytes& b, uint32_t v);
