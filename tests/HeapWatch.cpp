/*
 * Replaces the global allocation operators so that every form of new passes through one counting
 * allocator and every form of delete through one release routine. Plain counters hold the bytes in
 * use, their peak and their running total, which the Heap functions read. The size stored before
 * each block lets a release take off just what the allocation added. At exit the peak and total go
 * to a report, if the environment asks for one.
 */
#include "HeapWatch.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {
long long BytesInUse = 0;
long long BytesPeak = 0;
long long BytesTotal = 0;

// Each block carries its size and its header's length just before the
// address handed out; the header keeps the alignment asked for.
constexpr std::size_t kHeaderBytes = 2 * sizeof(std::size_t);
static_assert(kHeaderBytes >= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the header keeps new's own alignment");

// Returns null with the counters untouched when memory runs out. With Alignment 64 and Bytes 100
// it obtains 164 bytes and hands out start + 64, which is still a multiple of 64. The counters
// take Bytes alone, without the header, and a request for zero bytes still gets an address of its
// own.
void* CountedBlock(std::size_t Bytes, std::size_t Alignment) {
  const std::size_t Header = std::max(Alignment, kHeaderBytes);
  void* pStart = nullptr;
  if (posix_memalign(&pStart, Header, Header + Bytes) != 0) return nullptr;
  std::size_t* pBlock = reinterpret_cast<std::size_t*>(static_cast<char*>(pStart) + Header);
  // ReleaseBlock reads these two words back, so their order here and there must agree.
  pBlock[-2] = Bytes;
  pBlock[-1] = Header;
  BytesInUse += static_cast<long long>(Bytes);
  BytesTotal += static_cast<long long>(Bytes);
  // Must follow the addition to BytesInUse, or the peak would miss this block.
  BytesPeak = std::max(BytesPeak, BytesInUse);
  return pBlock;
}

// For the forms of new that may not return null.
void* CountedBlockOrThrow(std::size_t Bytes, std::size_t Alignment) {
  void* pBlock = CountedBlock(Bytes, Alignment);
  if (pBlock == nullptr) throw std::bad_alloc();
  return pBlock;
}

// Takes only addresses that CountedBlock handed out, since it trusts the two words before them;
// null has none and is let through.
void ReleaseBlock(void* pAddress) {
  if (pAddress == nullptr) return;
  std::size_t* pBlock = static_cast<std::size_t*>(pAddress);
  BytesInUse -= static_cast<long long>(pBlock[-2]);
  // free needs the start that posix_memalign gave, which lies a whole header before pAddress.
  free(static_cast<char*>(pAddress) - pBlock[-1]);
}

// The figures, for the test that preloaded the watch.
__attribute__((destructor)) void ReportFigures() {
  const long long Peak = BytesPeak, Total = BytesTotal;  // before the report's own strings
  const char* pDirectory = getenv("GAUSS_HEAP_REPORT");
  if (pDirectory == nullptr) return;
  const char* pRankVariable = getenv("GAUSS_HEAP_RANK_VARIABLE");
  const char* pRank = pRankVariable != nullptr ? getenv(pRankVariable) : nullptr;
  const std::string Path = std::string(pDirectory) + "/" + (pRank != nullptr ? pRank : "process");
  const std::string Text = std::to_string(Peak) + " " + std::to_string(Total) + "\n";
  const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A report that does not arrive fails the test that waits for it.
  if (File >= 0 && write(File, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size())) close(File);
}
}  // namespace

long long HeapInUse() { return BytesInUse; }
long long HeapPeak() { return BytesPeak; }
// Restarts from the bytes still held, not from zero: with 100 in use, a routine that takes 40 and
// returns them leaves a peak of 140.
void ResetHeapPeak() { BytesPeak = BytesInUse; }
long long HeapTotal() { return BytesTotal; }

constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* operator new(std::size_t Bytes) { return CountedBlockOrThrow(Bytes, kDefault); }
void* operator new[](std::size_t Bytes) { return CountedBlockOrThrow(Bytes, kDefault); }
// The nothrow forms call CountedBlock directly, so that failure reaches the caller as null.
void* operator new(std::size_t Bytes, const std::nothrow_t&) noexcept { return CountedBlock(Bytes, kDefault); }
void* operator new[](std::size_t Bytes, const std::nothrow_t&) noexcept { return CountedBlock(Bytes, kDefault); }
void* operator new(std::size_t Bytes, std::align_val_t Alignment) {
  return CountedBlockOrThrow(Bytes, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Bytes, std::align_val_t Alignment) {
  return CountedBlockOrThrow(Bytes, static_cast<std::size_t>(Alignment));
}
void* operator new(std::size_t Bytes, std::align_val_t Alignment, const std::nothrow_t&) noexcept {
  return CountedBlock(Bytes, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Bytes, std::align_val_t Alignment, const std::nothrow_t&) noexcept {
  return CountedBlock(Bytes, static_cast<std::size_t>(Alignment));
}
// Size and alignment arguments are ignored in the forms below, as the header holds both figures.
void operator delete(void* pBlock) noexcept { ReleaseBlock(pBlock); }
void operator delete[](void* pBlock) noexcept { ReleaseBlock(pBlock); }
void operator delete(void* pBlock, std::size_t) noexcept { ReleaseBlock(pBlock); }
void operator delete[](void* pBlock, std::size_t) noexcept { ReleaseBlock(pBlock); }
void operator delete(void* pBlock, const std::nothrow_t&) noexcept { ReleaseBlock(pBlock); }
void operator delete[](void* pBlock, const std::nothrow_t&) noexcept { ReleaseBlock(pBlock); }
void operator delete(void* pBlock, std::align_val_t) noexcept { ReleaseBlock(pBlock); }
void operator delete[](void* pBlock, std::align_val_t) noexcept { ReleaseBlock(pBlock); }
void operator delete(void* pBlock, std::size_t, std::align_val_t) noexcept { ReleaseBlock(pBlock); }
void operator delete[](void* pBlock, std::size_t, std::align_val_t) noexcept { ReleaseBlock(pBlock); }
void operator delete(void* pBlock, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseBlock(pBlock); }
void operator delete[](void* pBlock, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseBlock(pBlock); }
