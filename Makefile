# Developer shortcuts for the two project scripts.
.PHONY: run test bench package screenshot
run:
	./run
test:
	./test
bench:
	tools/bench.sh
package:
	tools/package.sh
screenshot:
	tools/readme-screenshot.sh
