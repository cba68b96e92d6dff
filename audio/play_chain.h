#pragma once
// The stages that read and decode one file: a reader and, for the formats that need one,
// a separate decoder. The chain owns them; its provider() is the last stage (what the
// equalizer is connected to) and file_reader() the reader's control side.
#include <memory>
#include <string>
#include <string_view>

#include "audio/blocks.h"
#include "audio/file_reader.h"
#include "audio/pipeline.h"
#include "foundation/nocopy.h"
#include "foundation/paths.h"

namespace audio {

// Destroying a chain first detaches its last stage from its consumer (under the consumer's
// lock, so a pull in progress on the player thread finishes first), then deletes the
// decoder, then the reader.
class PlayChain : liba::Nocopy {
 public:
  virtual ~PlayChain() = default;
  virtual Provider<PCMData>* provider() = 0;
  // Null when the chain has no reader.
  virtual FileReader* file_reader() = 0;
  std::u16string format_name() const { return format_name_; }
  std::u16string title() const { return title_; }

 protected:
  // For the most derived destructor, before any stage goes.
  void detach() {
    if (Provider<PCMData>* last = provider(); last && last->consumer) connect<PCMData>(last, nullptr);
  }
  // The title is the file name part of the path (all of it when it has no separator).
  PlayChain(std::u16string_view format_name, std::u16string_view path)
      : format_name_(format_name), title_(os::path_file_name(path)) {}

  std::u16string format_name_;
  std::u16string title_;
};

// A chain built around a reader of type R, which opens and parses the file.
template <class R>
class PlayChainReaderOnlyBase : public PlayChain {
 public:
  FileReader* file_reader() override { return reader_.get(); }

 protected:
  PlayChainReaderOnlyBase(std::u16string_view format_name, std::u16string_view path)
      : PlayChain(format_name, path), reader_(std::make_unique<R>(path)) {}

  std::unique_ptr<R> reader_;
};

// The reader delivers PCM itself.
template <class R>
class PlayChainReaderOnly : public PlayChainReaderOnlyBase<R> {
 public:
  PlayChainReaderOnly(std::u16string_view format_name, std::u16string_view path)
      : PlayChainReaderOnlyBase<R>(format_name, path) {}
  ~PlayChainReaderOnly() override { this->detach(); }
  Provider<PCMData>* provider() override { return this->reader_.get(); }
};

// The reader delivers compressed blocks that the decoder D pulls and decodes.
template <class R, class D>
class PlayChainReaderDecoder : public PlayChainReaderOnlyBase<R> {
  using Block = typename D::Input;

 public:
  PlayChainReaderDecoder(std::u16string_view format_name, std::u16string_view path)
      : PlayChainReaderOnlyBase<R>(format_name, path), decoder_(std::make_unique<D>()) {
    connect<Block>(this->reader_.get(), decoder_.get());
  }
  // The decoder goes before the reader (the base's member), detached from it first.
  ~PlayChainReaderDecoder() override {
    this->detach();
    connect<Block>(this->reader_.get(), nullptr);
    decoder_.reset();
  }
  Provider<PCMData>* provider() override { return decoder_.get(); }

 private:
  std::unique_ptr<D> decoder_;
};

}  // namespace audio
