#include "actions/patch.h"

#include <windows.h>

#include "actions/file_install.h"
#include "core/error_codes.h"
#include "core/file_record.h"
#include "core/package_format.h"
#include "core/patch_decoder.h"

bool apply_patch(SetupState& state, const uint8_t* record, const char* base_file,
                 const char* destination, FileHandle& source, int progress_from,
                 int progress_to) {
  char result[kMaxPath];
  PatchJob job = {open_for_reading(base_file), invalid_file(), destination, result,
                  record_u32(record, kRecSize), progress_from, progress_to, 0, 0};
  int code = kErrCannotOpen;
  const char* argument = base_file;
  if (is_valid(job.base)) {
    code = kErrCannotCreate;
    if (temporary_name(base_file, result, ".$AA")) {
      argument = result;
      job.result = create_for_writing(result);
      if (is_valid(job.result)) {
        argument = nullptr;  // run_patch names the file itself
        code = run_patch(state, source, job);
        const FILETIME* times = (const FILETIME*)file_record_times(record);
        if (code == 0 && times) SetFileTime(job.result, times, times + 1, times + 2);
      }
    }
  }
  close_file(job.base);
  close_file(job.result);
  if (code != 0 && argument) set_error(state, code, argument);
  if (code == 0) code = check_unpacked(state, record, job.written, job.checksum, destination);
  // The caller moves the base file's name into place: a failed rename must
  // stop the run.
  if (code == 0 && !(DeleteFileA(base_file) && MoveFileA(result, base_file)))
    code = set_error(state, kErrCannotWrite, base_file);
  if (code == 0) return true;
  // Only a result this run made: before that `result` is unset, or names
  // another run's copy when every name was taken.
  if (code != kErrCannotOpen && code != kErrCannotCreate) DeleteFileA(result);
  return false;
}
