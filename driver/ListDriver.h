#pragma once
// A whole red list driven to its end, for every front end that assesses on
// threads (vanterra-batch, R): the reader's items taken in the file's order;
// each taxon assessed on the next worker free; each row's failure caught as
// the row's; every row, assessed or failed, given back on the caller's thread
// in the file's order, with no more rows in hand than a few a worker; the
// work done counted as the progress counts it; and a cancel that stops the
// assessments under way at their next run.
//
// REQUIRES: Take, Finish, Cancel's caller and the destructor on one thread;
// `assess` may run beside itself on other threads. Where no thread can start,
// the caller's thread assesses.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "driver/ListRow.h"
#include "driver/WorkerPool.h"
#include "redlist/RedListReader.h"

template <typename TResult>
class TListDriver {
 public:
  // Assesses a taxon; calls afterEachRun() after each of its runs (which
  // counts the run's work and throws TListCancelled once cancelled). May
  // throw what a row's failure is made of (RowFailureOf).
  using TAssess = std::function<TResult(const TTaxon& taxon, const std::function<void()>& afterEachRun)>;
  using TFinished = std::function<void(TListRow<TResult>& row)>;

  // `advance(work)` is told of the work done, from any thread; `warn` of
  // workers that could not start, on this thread; `whileWaiting` is called on this thread every few hundredths of
  // a second while it waits for a row (it may throw: the list is then
  // cancelled and the exception goes on from Take or Finish).
  TListDriver(unsigned jobs, TAssess assess, TFinished finished, std::function<void(std::int64_t)> advance,
              std::function<void(const std::string&)> warn, std::function<void()> whileWaiting = {})
      : FAssess(std::move(assess)),
        FFinished(std::move(finished)),
        FAdvance(std::move(advance)),
        FWarn(std::move(warn)),
        FWhileWaiting(std::move(whileWaiting)),
        FWorkers(jobs, RowsPerWorker, FWarn) {}
  // Cancels what is under way and waits for it.
  ~TListDriver() { Cancel(); }
  TListDriver(const TListDriver&) = delete;
  TListDriver& operator=(const TListDriver&) = delete;

  // One item of the reader: a taxon to assess (by `assessThis` where given,
  // made on this thread as the taxon comes, else by the list's `assess`) or
  // a row it could not read (a failed row in its place); the reader's
  // header, warnings, End and More are no rows and are the caller's. Gives back
  // the rows done so far; where the rows in hand fill the workers' window,
  // first waits for the oldest.
  void Take(TRedListItem& item, TAssess assessThis = {}) {
    switch (item.Kind) {
      case TRedListItem::TKind::Failure:
        Give([failure = std::move(item.Failure), name = std::move(item.FailedTaxon)] {
          TListRow<TResult> row;
          row.Line = failure.Line;
          row.Name = name;
          row.Failure = failure.What;
          return row;
        });
        return;
      case TRedListItem::TKind::Taxon:
        Give([this, taxon = std::move(item.Taxon), assess = assessThis ? std::move(assessThis) : FAssess] {
          return AssessListRow<TResult>(taxon, assess, FAdvance, &FCancelled);
        });
        return;
      case TRedListItem::TKind::Header:
      case TRedListItem::TKind::Warning:
      case TRedListItem::TKind::End:
      case TRedListItem::TKind::More:
        return;
    }
  }

  // Waits for every row handed in, giving each back in order.
  void Finish() {
    while (!FWorkers.Empty()) GiveBack(true);
  }

  // Stops handing out taxa and stops those under way at their next run; the
  // rows not yet given back are dropped.
  void Cancel() { FCancelled = true; }
  bool Cancelled() const { return FCancelled; }

 private:
  // Rows that may wait a worker, done or not, for the oldest to be given back.
  static constexpr std::size_t RowsPerWorker = 4;
  static constexpr std::chrono::milliseconds WaitStep{50};

  void Give(std::function<TListRow<TResult>()> work) {
    if (FWorkers.Full()) GiveBack(true);
    FWorkers.Give(std::move(work));
    GiveBack(false);
  }

  // The rows done from the oldest on; where `wait`, first the oldest however long it takes.
  void GiveBack(bool wait) {
    std::optional<TListRow<TResult>> row = wait ? Oldest() : FWorkers.Take(false);
    for (; row; row = FWorkers.Take(false)) {
      if (FCancelled) continue;
      FFinished(*row);
    }
  }

  std::optional<TListRow<TResult>> Oldest() {
    if (!FWhileWaiting) return FWorkers.Take(true);
    for (;;) {
      std::optional<TListRow<TResult>> row = FWorkers.TakeWithin(WaitStep);
      if (row || FWorkers.Empty()) return row;
      try {
        FWhileWaiting();
      } catch (...) {
        Cancel();
        throw;
      }
    }
  }

  TAssess FAssess;
  TFinished FFinished;
  std::function<void(std::int64_t)> FAdvance;
  std::function<void(const std::string&)> FWarn;
  std::function<void()> FWhileWaiting;
  std::atomic<bool> FCancelled{false};
  // Last: its destructor waits for the workers, which use the members above.
  TOrderedWorkers<TListRow<TResult>> FWorkers;
};
