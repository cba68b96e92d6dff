#pragma once
// The stage interfaces of the audio graph. A Provider<T> hands out blocks of type T, a
// Consumer<T> takes them, a Processor does both. The graph is pull-driven: the last stage
// asks its provider for data (`pull` -> `get`), which asks its own provider, and so on.
// A push path (`push` -> `on_data`) exists for stages that are fed from upstream.
//
// Locking: each link is guarded by the consumer's `lock`. connect and push take it, a
// processor's get holds it while it pulls, so a pull running on the player thread takes
// the locks downstream to upstream: player, equalizer, decoder, reader. The lock is
// recursive, so a stage may call its own locked operations from a locked one.
#include "foundation/nocopy.h"
#include "foundation/thread.h"

namespace audio {

template <class T>
class Consumer;

template <class T>
class Provider {
 public:
  virtual ~Provider() = default;
  // Fills `out` with at most `count` units (sample frames for PCM) and returns it; an
  // empty block means no data.
  virtual T& get(T& out, int count) = 0;

  // Hands the block to the connected consumer under its lock; does nothing unconnected.
  void push(const T& block) {
    if (Consumer<T>* c = consumer) {
      liba::Lock hold(c->lock);
      c->on_data(block);
    }
  }

  Consumer<T>* consumer = nullptr;
};

template <class T>
class Consumer {
 public:
  // The push entry; the base ignores the block.
  virtual void on_data(const T& block) {}
  // Waits for an operation holding the lock to finish.
  virtual ~Consumer() {
    lock.lock();
    lock.unlock();
  }

  // The provider's get with the same arguments, or an empty block when unconnected.
  T& pull(T& out, int count) {
    if (provider) return provider->get(out, count);
    out = T();
    return out;
  }

  Provider<T>* provider = nullptr;
  liba::CriticalSection lock;
};

// Links the provider to the consumer, replacing the links either of them had; a null
// consumer only detaches the provider. Each change happens under the lock of the
// consumer it touches.
template <class T>
void connect(Provider<T>* provider, Consumer<T>* consumer) {
  if (Consumer<T>* old = provider->consumer) {
    liba::Lock hold(old->lock);
    if (old->provider == provider) old->provider = nullptr;
    provider->consumer = nullptr;
  }
  if (consumer) {
    liba::Lock hold(consumer->lock);
    if (Provider<T>* previous = consumer->provider; previous && previous != provider) previous->consumer = nullptr;
    consumer->provider = provider;
    provider->consumer = consumer;
  }
}

// A stage that turns In blocks into Out blocks; process does the work, under the lock.
template <class In, class Out>
class Processor : public Consumer<In>, public Provider<Out> {
 public:
  // The push path: process the block and push the result on.
  void on_data(const In& in) override {
    liba::Lock hold(this->lock);
    Out out;
    process(out, in);
    this->push(out);
  }
  ~Processor() override = default;
  virtual void process(Out& out, const In& in) = 0;

  // The pull path: pull from upstream and process, all under the lock.
  Out& get(Out& out, int count) override {
    liba::Lock hold(this->lock);
    In in;
    this->pull(in, count);
    process(out, in);
    return out;
  }
};

}  // namespace audio
