// The running mean of averaged positions: three sums and a count. Changed on the position-processing
// thread inside the processor's transformation lock.
#pragma once

class PositionMean {
public:
    void Reset() {
        sums_[0] = sums_[1] = sums_[2] = 0.0;
        count_ = 0;
    }
    void Add(double a, double b, double c) {
        sums_[0] += a;
        sums_[1] += b;
        sums_[2] += c;
        ++count_;
    }
    // The count; when at least 1 also the three means, otherwise the outputs are left alone.
    int GetMean(double& a, double& b, double& c) const {
        if (count_ >= 1) {
            a = sums_[0] / count_;
            b = sums_[1] / count_;
            c = sums_[2] / count_;
        }
        return count_;
    }

private:
    double sums_[3] = {0, 0, 0};
    int count_ = 0;
};
