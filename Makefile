# Developer shortcuts: each target runs one of the project's scripts (./run, ./test, tools/*.sh).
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
