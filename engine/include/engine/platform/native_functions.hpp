// The platform's native purchase-tracking call; nothing is expected back. The desktop
// logs it; the fake records it.
#pragma once

#include <string>
#include <vector>

namespace engine {

class NativeFunction {
  public:
    virtual ~NativeFunction() = default;
    virtual void trackPurchase(const std::string& name, double price) = 0;
};

// Logs one line: [nativeFunction] trackPurchase NAME PRICE
class DesktopNativeFunction final : public NativeFunction {
  public:
    void trackPurchase(const std::string& name, double price) override;
};

class FakeNativeFunction final : public NativeFunction {
  public:
    struct Purchase {
        std::string name;
        double price = 0;
    };
    void trackPurchase(const std::string& name, double price) override { purchases_.push_back({name, price}); }
    const std::vector<Purchase>& purchases() const { return purchases_; }

  private:
    std::vector<Purchase> purchases_;
};

} // namespace engine
