#include "player/chain_opener.h"

#include <system_error>
#include <thread>
#include <utility>

#include "audio/file_reader.h"
#include "audio/play_chain_factory.h"

namespace player {

namespace {
const std::u16string no_path;
}  // namespace

ChainOpener::ChainOpener(Factory factory) { set_factory(std::move(factory)); }

void ChainOpener::set_factory(Factory factory) {
  factory_ = factory ? std::move(factory) : Factory([](std::u16string_view path) {
    return audio::create_play_chain(path);
  });
}

void ChainOpener::run(const Factory& factory, Job& job) {
  std::unique_ptr<audio::PlayChain> chain = factory(job.path);
  if (chain && chain->file_reader()) chain->file_reader()->set_position(job.position);
  std::lock_guard lock(job.mutex);
  job.chain = std::move(chain);
  job.done = true;
  job.finished.notify_all();
}

void ChainOpener::start(std::u16string path, std::int32_t position) {
  auto job = std::make_shared<Job>();
  job->path = std::move(path);
  job->position = position;
  job_ = job;
  try {
    // Detached: an open stuck in a read must not hold whoever abandons it, nor the
    // program's exit. The thread owns its share of the job, never the opener.
    std::thread([factory = factory_, job = std::move(job)] { run(factory, *job); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: open here rather than not at all.
    run(factory_, *job_);
  }
}

bool ChainOpener::wait_for(std::chrono::milliseconds limit) {
  if (!job_) return false;
  std::unique_lock lock(job_->mutex);
  if (limit == wait_always) {
    job_->finished.wait(lock, [this] { return job_->done; });
    return true;
  }
  return job_->finished.wait_for(lock, limit, [this] { return job_->done; });
}

const std::u16string& ChainOpener::path() const { return job_ ? job_->path : no_path; }

std::unique_ptr<audio::PlayChain> ChainOpener::take() {
  if (!wait_for(std::chrono::milliseconds::zero())) return nullptr;
  std::unique_ptr<audio::PlayChain> chain;
  {
    std::lock_guard lock(job_->mutex);
    chain = std::move(job_->chain);
  }
  job_.reset();
  return chain;
}

}  // namespace player
